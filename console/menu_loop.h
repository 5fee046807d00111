#pragma once
// The one loop the menus of both programs run: clear, draw the menu's texts, wait for one key,
// act through the menu's key table, draw again, until a key or the program's state ends it.
// A menu is then only its screen (rebuilt on every pass), its key table and how it ends.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/machine.h"
#include "console/screen_text.h"

namespace console {

// The settings menus clear the whole screen but keep the text window the colours menu may
// have set; the top menus and the setup file menus start again from a window of every row.
enum class MenuClearing { Screen, WholeWindow };

// A menu's screen, laid out around its base column.
class MenuScreen {
 public:
  explicit MenuScreen(int baseColumn, MenuClearing clearing = MenuClearing::Screen)
      : base_(baseColumn), clearing_(clearing) {}

  void text(int row, int column, std::string text) { texts_.push_back({row, column, std::move(text)}); }
  void texts(std::span<const ScreenText> table) { texts_.insert(texts_.end(), table.begin(), table.end()); }
  // "(Esc) Exit this menu", two columns left of the base column.
  void exitLine(int row) { text(row, base_ - 2, "(Esc) Exit this menu"); }
  // "Enter your choice:  ", four columns right of the base column; the cursor waits behind it.
  void choicePrompt(int row);

  MenuClearing clearing() const { return clearing_; }
  const std::vector<ScreenText>& texts() const { return texts_; }
  int promptRow() const { return promptRow_; }
  int promptColumn() const { return promptColumn_; }

 private:
  int base_;
  MenuClearing clearing_;
  std::vector<ScreenText> texts_;
  int promptRow_ = 0;
  int promptColumn_ = 0;
};

struct MenuKey {
  KeyString key;  // as upper-cased
  std::function<void()> action;
};

// How a menu ends: one of `keys` (after its action, if it has one), or `done` turning true,
// which the loop asks before every drawing.
struct MenuEnd {
  std::vector<KeyString> keys{KeyString(1, kEsc), KeyString(1, kEnter)};
  std::function<bool()> done;
};

void runMenu(Machine& machine, const std::function<MenuScreen()>& screen, const std::vector<MenuKey>& keys,
             const MenuEnd& end = {});

}  // namespace console
