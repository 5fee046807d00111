#pragma once
// Reading the scripted screen in tests.

#include <string>

#include "console/screen_grid.h"

namespace testing_support {

// The text of `row` from `column` on, `length` characters (to the end of the row by default).
inline std::string textAt(const console::ScreenGrid& grid, int row, int column, int length = -1) {
  const std::string text = grid.rowText(row);
  const size_t from = static_cast<size_t>(column - 1);
  return length < 0 ? text.substr(from) : text.substr(from, static_cast<size_t>(length));
}

// The row without its trailing blanks.
inline std::string trimmedRow(const console::ScreenGrid& grid, int row) {
  std::string text = grid.rowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A row as it should be: `text` at `column`, blanks elsewhere, trailing blanks removed.
inline std::string rowWith(int column, const std::string& text) {
  return std::string(static_cast<size_t>(column - 1), ' ') + text;
}

}  // namespace testing_support
