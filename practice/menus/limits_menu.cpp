// The two limits that end a practice run by themselves; 0 (or below) is no limit.
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kMostMinutes = 1000;
// One printed line of twelve five-character groups with their blanks.
constexpr int kCharacterStep = 72;
// Raised while below this, so the highest value reached from 0 is 10008.
constexpr int kCharacterCeiling = 10000;
}  // namespace

void PracticeProgram::LIMITSMENU() {
  auto screen = [this] {
    MenuScreen s(26);
    s.text(4, 18, "Current practice session length limits:");
    s.text(6, 30, "In minutes:    " + shown(setup_.minuteLimit));
    s.text(7, 30, "In characters: " + shown(setup_.characterLimit));
    s.text(9, 26, "(1) Increase minutes");
    s.text(10, 26, "(2) Decrease minutes");
    s.text(12, 26, "(3) Increase characters");
    s.text(13, 26, "(4) Decrease characters");
    s.exitLine(15);
    s.choicePrompt(17);
    s.text(19, 18, ">> To disable limits, set them to 0. <<");
    return s;
  };
  // A loaded limit need not be a multiple of 72 or within range; it still moves by the step.
  runMenu(machine_, screen,
          {
              {"1",
               [this] {
                 if (setup_.minuteLimit < kMostMinutes) ++setup_.minuteLimit;
               }},
              {"2",
               [this] {
                 if (setup_.minuteLimit > 0) --setup_.minuteLimit;
               }},
              {"3",
               [this] {
                 if (setup_.characterLimit < kCharacterCeiling) setup_.characterLimit += kCharacterStep;
               }},
              {"4",
               [this] {
                 if (setup_.characterLimit > 0) setup_.characterLimit -= kCharacterStep;
               }},
          });
}

}  // namespace practice
