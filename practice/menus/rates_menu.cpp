// The transmission rates: element rate and intercharacter pause rate, independent of each other.
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
// Both rates share these bounds. SETTIMING divides by each rate, so the floor also keeps the menu
// from stepping one down to zero.
constexpr int kSlowestRate = 5;
constexpr int kFastestRate = 100;

// The limit is tested before the step, so 99 becomes 100 and 100 stays. A rate already above the
// limit is left as it is, not pulled back.
void faster(int& rate) {
  if (rate < kFastestRate) ++rate;
}
void slower(int& rate) {
  if (rate > kSlowestRate) --rate;
}
}  // namespace

void PracticeProgram::RATESMENU() {
  // Reads the setup through this each time it is called, so a redraw after a key shows the rate
  // that key just changed.
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 26, "Transmission rates:");
    s.text(7, 19, "Current element rate: " + shown(setup_.elementRate) + " wpm");
    s.text(9, 22, "(1) Increase element rate");
    s.text(10, 22, "(2) Decrease element rate");
    s.text(13, 19, "Current intercharacter pause rate: " + shown(setup_.pauseRate) + " wpm");
    s.text(15, 22, "(3) Increase intercharacter pause rate");
    s.text(16, 22, "(4) Decrease intercharacter pause rate");
    s.exitLine(18);
    s.choicePrompt(20);
    return s;
  };
  runMenu(machine_, screen,
          {
              {"1", [this] { faster(setup_.elementRate); }},
              {"2", [this] { slower(setup_.elementRate); }},
              {"3", [this] { faster(setup_.pauseRate); }},
              {"4", [this] { slower(setup_.pauseRate); }},
          });
}

}  // namespace practice
