#pragma once
// The 80 x 25 text screen as a grid of cells. It does no I/O: the terminal front end draws
// it, and tests read it directly.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/glyphs.h"

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Colour numbers as the programs use them: foreground 0-15 (16-31 blink), background 0-15.
// Values outside these ranges (from a loaded setup file) are kept as given; the front end
// draws them modulo the palette.
struct Cell {
  unsigned char ch = ' ';
  int16_t foreground = 7;
  int16_t background = 0;
  // A character of a name that the PC had no picture for, drawn in place of `ch`'s (which
  // is then "?"); 0 for every other cell. See nameCells and asciiNameGlyph.
  char32_t glyph = 0;
  bool operator==(const Cell&) const = default;
};

enum class Ending { None, NewLine };

class ScreenGrid {
 public:
  ScreenGrid();

  // Text mode 80 x 25: the text window becomes rows 1 to 24; what is shown stays.
  void setScreen();
  void setColor(int foreground, int background);
  // Fills the text window with blanks in the current colours; cursor to its top left.
  void clearWindow();
  // Fills all 25 rows, whatever the window; cursor to the window's top left.
  void clearScreen();
  void setWindow(int top, int bottom);
  void resetWindow();
  void moveCursor(int row, int column);
  void print(std::string_view text, Ending ending = Ending::None);
  // A name's cells (see nameCells), as print does text.
  void print(const std::vector<NameCell>& cells, Ending ending = Ending::None);
  void newLine();
  void setCursorVisible(bool visible);

  int cursorRow() const { return row_; }
  int cursorColumn() const { return pendingWrap_ ? kColumns + 1 : column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  // The characters of one row, 80 of them, trailing blanks included.
  std::string rowText(int row) const;
  // Counts every change, so a front end can tell whether it has anything to draw.
  uint64_t version() const { return version_; }

 private:
  static size_t index(int row, int column) {
    return static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1);
  }
  void putChar(unsigned char ch, char32_t glyph = 0);
  void scrollWindow();
  void fillRows(int first, int last);

  std::array<Cell, size_t{kRows} * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;  // the last print filled column 80; the next character wraps
  int top_ = 1;
  int bottom_ = kRows;
  int16_t foreground_ = 7;
  int16_t background_ = 0;
  bool cursorVisible_ = true;
  uint64_t version_ = 0;
};

}  // namespace console
