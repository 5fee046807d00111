// Keyboard response mode, the repeats of a missed character, and the three settings the mode
// constrains: while it is on, the source is not the keyboard, the speaker is on and the
// screen does not show every character.
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
// Limits only the increase: a higher value already in the setup stays until it is stepped down.
constexpr int kMostRepeats = 20;
}  // namespace

void PracticeProgram::RESPONSEMENU() {
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 22, "Keyboard response parameters:");
    s.text(6, 22, "(K) Keyboard response mode:    " + setup_.keyboardResponse.text());
    s.text(8, 22, "(C) Character source:          " + setup_.characterSource.text());
    s.text(9, 22, "(S) Speaker:                   " + setup_.speakerOutput.text());
    s.text(10, 22, "(V) Video screen display:      " + setup_.videoDisplay.text() + "  characters");
    s.text(12, 26, "Repeat missed characters: " + shown(setup_.repeatMissed) + " times");
    s.text(14, 28, "(1) Increase repeat");
    s.text(15, 28, "(2) Decrease repeat");
    s.exitLine(17);
    s.choicePrompt(19);
    return s;
  };
  // Steps the source from Keyboard to Random, Group, File and round again. The Group and File
  // steps hand over to GROUPMENU and ASKINPUTFILE instead of setting the source here.
  auto cycleSource = [this] {
    switch (setup_.characterSource.mode()) {  // looked at once
      case Source::Keyboard:
        setup_.characterSource = Source::Random;
        break;
      case Source::Random:
        // GROUPMENU sets the source itself. If it ends with no characters the source is Random
        // again, and the next C opens the same menu.
        GROUPMENU();
        break;
      case Source::Group:
        ASKINPUTFILE();
        break;
      case Source::File:
        // Keyboard is skipped while response mode is on, which keeps the rule that the two are not
        // combined.
        setup_.characterSource = setup_.keyboardResponse == YesNo::No ? Source::Keyboard : Source::Random;
        break;
      // For these two sources C changes nothing.
      case Source::Again:
      case Source::Other:
        break;
    }
  };
  // Switching on replaces only the values that conflict: Keyboard, speaker No and display All
  // become Random, Yes and Missed, while a source of File stays. Switching off clears the mode
  // alone, so the replaced values are not brought back.
  auto switchMode = [this] {
    if (setup_.keyboardResponse == YesNo::Yes) {
      setup_.keyboardResponse = YesNo::No;
      return;
    }
    setup_.keyboardResponse = YesNo::Yes;
    if (setup_.characterSource == Source::Keyboard) setup_.characterSource = Source::Random;
    if (setup_.speakerOutput == YesNo::No) setup_.speakerOutput = YesNo::Yes;
    if (setup_.videoDisplay == Display::All) setup_.videoDisplay = Display::Missed;
  };
  runMenu(machine_, screen,
          {
              {"1",
               [this] {
                 if (setup_.repeatMissed < kMostRepeats) ++setup_.repeatMissed;
               }},
              {"2",
               [this] {
                 // Stops at 0, so stepping down never makes the count negative.
                 if (setup_.repeatMissed > 0) --setup_.repeatMissed;
               }},
              {"C", cycleSource},
              {"K", switchMode},
              {"S", [this] { TOGGLESPEAKER(); }},
              {"V", [this] { CYCLEDISPLAY(); }},
          });
}

}  // namespace practice
