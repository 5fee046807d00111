// Keyboard response mode, the repeats of a missed character, and the three settings the mode
// constrains: while it is on, the source is not the keyboard, the speaker is on and the
// screen does not show every character.
#include "practice/menus/menu_loop.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kMostRepeats = 20;
}  // namespace

void PracticeProgram::RESPONSEMENU() {
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 22, "Keyboard response parameters:");
    s.text(6, 22, "(K) Keyboard response mode:    " + setup.keyboardResponse);
    s.text(8, 22, "(C) Character source:          " + setup.characterSource);
    s.text(9, 22, "(S) Speaker:                   " + setup.speakerOutput);
    s.text(10, 22, "(V) Video screen display:      " + setup.videoDisplay + "  characters");
    s.text(12, 26, "Repeat missed characters: " + shown(setup.repeatMissed) + " times");
    s.text(14, 28, "(1) Increase repeat");
    s.text(15, 28, "(2) Decrease repeat");
    s.exitLine(17);
    s.choicePrompt(19);
    return s;
  };
  auto cycleSource = [this] {
    const std::string source = setup.characterSource;  // looked at once
    if (source == "KEYBOARD") {
      setup.characterSource = "RANDOM";
    } else if (source == "RANDOM") {
      GROUPMENU();
    } else if (source == "GROUP") {
      ASKINPUTFILE();
    } else if (source == "FILE") {
      setup.characterSource = setup.keyboardResponse == "NO" ? "KEYBOARD" : "RANDOM";
    }
  };
  auto switchMode = [this] {
    if (setup.keyboardResponse == "YES") {
      setup.keyboardResponse = "NO";
      return;
    }
    setup.keyboardResponse = "YES";
    if (setup.characterSource == "KEYBOARD") setup.characterSource = "RANDOM";
    if (setup.speakerOutput == "NO") setup.speakerOutput = "YES";
    if (setup.videoDisplay == "ALL") setup.videoDisplay = "MISSED";
  };
  runMenu(machine_, screen,
          {
              {"1",
               [this] {
                 if (setup.repeatMissed < kMostRepeats) ++setup.repeatMissed;
               }},
              {"2",
               [this] {
                 if (setup.repeatMissed > 0) --setup.repeatMissed;
               }},
              {"C", cycleSource},
              {"K", switchMode},
              {"S", [this] { TOGGLESPEAKER(); }},
              {"V", [this] { CYCLEDISPLAY(); }},
          });
}

}  // namespace practice
