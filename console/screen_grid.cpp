/*
 * Text enters as bytes or name cells and lands in a flat cell array at a 1-based cursor, in the
 * colours current at that moment. Filling the last column only marks a wrap; the next character
 * performs it, and a line break on the window's bottom row scrolls the window. The window bounds
 * scrolling, not the cursor, which may be placed on any row.
 */
#include "console/screen_grid.h"

#include <algorithm>

namespace console {

ScreenGrid::ScreenGrid() { fillRows(1, kRows); }

void ScreenGrid::setScreen() {
  top_ = 1;
  bottom_ = kRows - 1;
  ++version_;
}

void ScreenGrid::setColor(int foreground, int background) {
  foreground_ = static_cast<int16_t>(foreground);
  background_ = static_cast<int16_t>(background);
}

void ScreenGrid::fillRows(int first, int last) {
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      cells_[index(r, c)] = Cell{' ', foreground_, background_};
    }
  }
  ++version_;
}

void ScreenGrid::clearWindow() {
  fillRows(top_, bottom_);
  moveCursor(top_, 1);
}

void ScreenGrid::clearScreen() {
  fillRows(1, kRows);
  moveCursor(top_, 1);
}

void ScreenGrid::setWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // The top is clamped first and then serves as the lower limit here, so a reversed window shrinks
  // to one row: 20 to 5 becomes 20 to 20.
  bottom_ = std::clamp(bottom, top_, kRows);
  moveCursor(top_, 1);
}

void ScreenGrid::resetWindow() { setWindow(1, kRows); }

void ScreenGrid::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pendingWrap_ = false;
  ++version_;
}

void ScreenGrid::setCursorVisible(bool visible) {
  if (cursorVisible_ != visible) {
    cursorVisible_ = visible;
    ++version_;
  }
}

void ScreenGrid::scrollWindow() {
  for (int r = top_; r < bottom_; ++r) {
    std::copy_n(&cells_[index(r + 1, 1)], kColumns, &cells_[index(r, 1)]);
  }
  fillRows(bottom_, bottom_);
}

void ScreenGrid::newLine() {
  pendingWrap_ = false;
  column_ = 1;
  // A cursor below the window never scrolls it: with window 1 to 24, a line break on row 25 only
  // returns to column 1.
  if (row_ == bottom_) {
    scrollWindow();
  } else if (row_ < kRows) {
    ++row_;
  }
  ++version_;
}

void ScreenGrid::putChar(unsigned char ch, char32_t glyph) {
  // An 80-character text printed on the bottom row thus scrolls nothing until more follows.
  if (pendingWrap_) newLine();
  cells_[index(row_, column_)] = Cell{ch, foreground_, background_, glyph};
  if (column_ == kColumns) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void ScreenGrid::print(std::string_view text, Ending ending) {
  for (char ch : text) putChar(static_cast<unsigned char>(ch));
  if (ending == Ending::NewLine) newLine();
  ++version_;
}

void ScreenGrid::print(const std::vector<NameCell>& cells, Ending ending) {
  for (const NameCell& cell : cells) putChar(cell.byte, cell.glyph);
  if (ending == Ending::NewLine) newLine();
  ++version_;
}

std::string ScreenGrid::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[static_cast<size_t>(c - 1)] = static_cast<char>(cell(row, c).ch);
  return text;
}

}  // namespace console
