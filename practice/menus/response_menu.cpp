// Keyboard response mode, the repeats of a missed character, and the three settings the mode
// constrains: while it is on, the source is not the keyboard, the speaker is on and the
// screen does not show every character.
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kMostRepeats = 20;
}  // namespace

void PracticeProgram::RESPONSEMENU() {
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 22, "Keyboard response parameters:");
    s.text(6, 22, "(K) Keyboard response mode:    " + setup_.keyboardResponse);
    s.text(8, 22, "(C) Character source:          " + setup_.characterSource);
    s.text(9, 22, "(S) Speaker:                   " + setup_.speakerOutput);
    s.text(10, 22, "(V) Video screen display:      " + setup_.videoDisplay + "  characters");
    s.text(12, 26, "Repeat missed characters: " + shown(setup_.repeatMissed) + " times");
    s.text(14, 28, "(1) Increase repeat");
    s.text(15, 28, "(2) Decrease repeat");
    s.exitLine(17);
    s.choicePrompt(19);
    return s;
  };
  auto cycleSource = [this] {
    const std::string source = setup_.characterSource;  // looked at once
    if (source == "KEYBOARD") {
      setup_.characterSource = "RANDOM";
    } else if (source == "RANDOM") {
      GROUPMENU();
    } else if (source == "GROUP") {
      ASKINPUTFILE();
    } else if (source == "FILE") {
      setup_.characterSource = setup_.keyboardResponse == "NO" ? "KEYBOARD" : "RANDOM";
    }
  };
  auto switchMode = [this] {
    if (setup_.keyboardResponse == "YES") {
      setup_.keyboardResponse = "NO";
      return;
    }
    setup_.keyboardResponse = "YES";
    if (setup_.characterSource == "KEYBOARD") setup_.characterSource = "RANDOM";
    if (setup_.speakerOutput == "NO") setup_.speakerOutput = "YES";
    if (setup_.videoDisplay == "ALL") setup_.videoDisplay = "MISSED";
  };
  runMenu(machine_, screen,
          {
              {"1",
               [this] {
                 if (setup_.repeatMissed < kMostRepeats) ++setup_.repeatMissed;
               }},
              {"2",
               [this] {
                 if (setup_.repeatMissed > 0) --setup_.repeatMissed;
               }},
              {"C", cycleSource},
              {"K", switchMode},
              {"S", [this] { TOGGLESPEAKER(); }},
              {"V", [this] { CYCLEDISPLAY(); }},
          });
}

}  // namespace practice
