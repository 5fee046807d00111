#pragma once
// The one loop every settings menu runs: clear, draw the menu's texts, wait for one key, act
// through the menu's key table, draw again. Enter and Esc leave. A menu is then only its
// screen (rebuilt from the setup on every pass) and its key table.

#include <functional>
#include <string>
#include <vector>

#include "console/machine.h"
#include "console/number_format.h"

namespace practice {

struct MenuText {
  int row;
  int column;
  std::string text;
};

// A menu's screen, laid out around its base column.
class MenuScreen {
 public:
  explicit MenuScreen(int baseColumn) : base_(baseColumn) {}

  void text(int row, int column, std::string text) { texts_.push_back({row, column, std::move(text)}); }
  // "(Esc) Exit this menu", two columns left of the base column.
  void exitLine(int row) { text(row, base_ - 2, "(Esc) Exit this menu"); }
  // "Enter your choice:  ", four columns right of the base column; the cursor waits behind it.
  void choicePrompt(int row);

  const std::vector<MenuText>& texts() const { return texts_; }
  int promptRow() const { return promptRow_; }
  int promptColumn() const { return promptColumn_; }

 private:
  int base_;
  std::vector<MenuText> texts_;
  int promptRow_ = 0;
  int promptColumn_ = 0;
};

struct MenuKey {
  console::KeyString key;  // as upper-cased
  std::function<void()> action;
};

void runMenu(console::Machine& machine, const std::function<MenuScreen()>& screen,
             const std::vector<MenuKey>& keys);

// The texts for a setup value: a number as print number writes it, a choice word as stored.
inline std::string shown(long long value) { return console::printedNumber(value); }

}  // namespace practice
