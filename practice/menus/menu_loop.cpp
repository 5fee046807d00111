#include "practice/menus/menu_loop.h"

namespace practice {

namespace {
const console::KeyString kEscKey(1, console::kEsc);
const console::KeyString kEnterKey(1, console::kEnter);
}  // namespace

void MenuScreen::choicePrompt(int row) {
  static constexpr char kPrompt[] = "Enter your choice:  ";
  text(row, base_ + 4, kPrompt);
  promptRow_ = row;
  promptColumn_ = base_ + 4 + static_cast<int>(sizeof kPrompt - 1);
}

void runMenu(console::Machine& machine, const std::function<MenuScreen()>& screen,
             const std::vector<MenuKey>& keys) {
  console::KeyString choice;
  while (choice != kEscKey) {
    // The whole screen, row 25 included: the colours menu may just have set the text window
    // to rows 1 to 24, and its new background must fill everything.
    machine.clearScreen();
    const MenuScreen drawn = screen();
    for (const auto& line : drawn.texts()) {
      machine.moveCursor(line.row, line.column);
      machine.print(line.text);
    }
    machine.moveCursor(drawn.promptRow(), drawn.promptColumn());
    machine.setCursorVisible(true);

    const console::KeyString key = console::upperKey(machine.waitKey());
    if (key == kEnterKey) {
      choice = kEscKey;
      continue;
    }
    choice = key;
    for (const auto& entry : keys) {
      if (entry.key == key) {
        entry.action();
        break;
      }
    }
  }
}

}  // namespace practice
