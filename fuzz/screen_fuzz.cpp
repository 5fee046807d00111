// The screen given arbitrary text and the directory view given arbitrary file names: what
// reaches the terminal for any cell is never a control character, in UTF-8 or in ASCII, and
// no text, cursor move or window moves anything outside the grid.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "console/glyphs.h"
#include "fuzz/fuzz_support.h"

namespace {
void checkCells(const console::ScreenGrid& grid) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = grid.cell(row, column);
      const unsigned char ch = cell.ch;
      // A name's own character, where the cell holds one, is what a UTF-8 terminal draws.
      const char32_t drawn = cell.glyph != 0 ? cell.glyph : console::cellGlyph(ch);
      if (fuzzing::isControl(drawn) || (drawn >= 0x202A && drawn <= 0x202E) ||
          (drawn >= 0x2066 && drawn <= 0x2069)) {
        fuzzing::broken("byte " + std::to_string(ch) + " is drawn raw");
      }
      const auto ascii = static_cast<unsigned char>(console::asciiCellGlyph(ch));
      if (ascii < 32 || ascii >= 127) {
        fuzzing::broken("byte " + std::to_string(ch) + " is drawn raw in ASCII");
      }
    }
  }
  if (grid.cursorRow() < 1 || grid.cursorRow() > console::kRows || grid.cursorColumn() < 1 ||
      grid.cursorColumn() > console::kColumns + 1) {
    fuzzing::broken("the cursor left the grid");
  }
}

// Bytes as a series of screen operations: the first byte of each chooses it, the next ones
// are its arguments or its text.
void drive(console::ScreenGrid& grid, const uint8_t* data, size_t size) {
  size_t at = 0;
  auto next = [&]() -> int { return at < size ? data[at++] : 0; };
  while (at < size) {
    switch (next() % 6) {
      case 0: {
        const size_t length = static_cast<size_t>(next());
        const size_t take = std::min(length, size - at);
        grid.print(std::string_view(reinterpret_cast<const char*>(data + at), take),
                   (next() % 2) != 0 ? console::Ending::NewLine : console::Ending::None);
        at += take;
        break;
      }
      case 1:
        grid.moveCursor(next() % 27 - 1, next() % 83 - 1);
        break;
      case 2:
        grid.setWindow(next() % 27, next() % 27);
        break;
      case 3:
        grid.setColor(next() - 128, next() - 128);
        break;
      case 4:
        grid.clearWindow();
        break;
      default:
        grid.resetWindow();
        break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  console::ScreenGrid grid;
  drive(grid, data, size);
  checkCells(grid);

  // The same bytes as names in the working directory, shown by the directory view.
  fuzzing::PracticeSession session;
  std::string name;
  for (size_t i = 0; i <= size; ++i) {
    const char ch = i < size ? static_cast<char>(data[i]) : '\0';
    if (ch == '/' || ch == '\0') {
      if (!name.empty() && name != "." && name != ".." && name.size() < 200) {
        fuzzing::writeBytes(session.file(name), "x");
      }
      name.clear();
    } else {
      name += ch;
    }
  }
  session.platform.type("x");
  session.program.VIEWDIRECTORY();
  checkCells(session.machine.screen());
  return 0;
}
