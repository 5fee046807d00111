// The text colours of every screen, applied at once so the menu shows the result.
#include <cstdint>
#include <limits>

#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kLastColor = 15;

// Wraps only at exactly 15 and 0. A loaded value outside 0 to 15 is stepped by one until it
// reaches one of them; the step stops at the edge of the setup's 16-bit integers, so the value
// can always be saved and read back.
void stepUp(int& color) {
  if (color == kLastColor) {
    color = 0;
  } else if (color < std::numeric_limits<int16_t>::max()) {
    ++color;
  }
}
void stepDown(int& color) {
  if (color == 0) {
    color = kLastColor;
  } else if (color > std::numeric_limits<int16_t>::min()) {
    --color;
  }
}
}  // namespace

void PracticeProgram::COLORMENU() {
  auto screen = [] {
    MenuScreen s(26);
    s.text(4, 18, "Set the color of foreground and background:");
    s.text(6, 26, "(1) Increment foreground");
    s.text(7, 26, "(2) Decrement foreground");
    s.text(9, 26, "(3) Increment background");
    s.text(10, 26, "(4) Decrement background");
    s.text(12, 26, "(M) Monochrome mode");
    s.exitLine(14);
    s.choicePrompt(16);
    return s;
  };
  // Only these keys apply the colours; the next pass's clear fills the screen with them.
  auto applying = [this](auto change) {
    return [this, change] {
      change();
      machine_.setScreen();
      machine_.setColor(setup_.foregroundColor, setup_.backgroundColor);
    };
  };
  runMenu(machine_, screen,
          {
              {"1", applying([this] { stepUp(setup_.foregroundColor); })},
              {"2", applying([this] { stepDown(setup_.foregroundColor); })},
              {"3", applying([this] { stepUp(setup_.backgroundColor); })},
              {"4", applying([this] { stepDown(setup_.backgroundColor); })},
              {"M", applying([this] {
                 setup_.foregroundColor = 7;
                 setup_.backgroundColor = 0;
               })},
          });
}

}  // namespace practice
