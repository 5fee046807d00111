#include "console/menu_loop.h"

#include <algorithm>

namespace console {

void MenuScreen::choicePrompt(int row) {
  static constexpr char kPrompt[] = "Enter your choice:  ";
  text(row, base_ + 4, kPrompt);
  promptRow_ = row;
  promptColumn_ = base_ + 4 + static_cast<int>(sizeof kPrompt - 1);
}

void runMenu(Machine& machine, const std::function<MenuScreen()>& screen, const std::vector<MenuKey>& keys,
             const MenuEnd& end) {
  while (!end.done || !end.done()) {
    const MenuScreen drawn = screen();
    if (drawn.clearing() == MenuClearing::WholeWindow) {
      machine.resetWindow();
      machine.clearWindow();
    } else {
      // Row 25 included: the colours menu may just have set the text window to rows 1 to 24,
      // and its new background must fill everything.
      machine.clearScreen();
    }
    printTexts(machine, drawn.texts());
    machine.moveCursor(drawn.promptRow(), drawn.promptColumn());
    machine.setCursorVisible(true);

    const KeyString key = upperKey(machine.waitKey());
    const auto entry = std::find_if(keys.begin(), keys.end(), [&](const MenuKey& k) { return k.key == key; });
    if (entry != keys.end()) entry->action();
    if (std::find(end.keys.begin(), end.keys.end(), key) != end.keys.end()) return;
  }
}

}  // namespace console
