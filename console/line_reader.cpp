// Line input with echo and editing, on top of the machine's keyboard and screen.
#include <algorithm>
#include <string>
#include <vector>

#include "console/machine.h"

namespace console {

namespace {
// A full line ignores further characters without echoing them, while Enter, Backspace and Esc
// still work.
constexpr size_t kLongestLine = 255;

// Only blanks at the ends go: "  ab " keeps two characters from index 2. A line of blanks alone
// becomes empty.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Position {
  int row;
  int column;
};
}  // namespace

std::string Machine::readEditedLine() {
  // The destructor ends line entry even when waitKey throws, as it does when a signal stops the
  // program.
  struct LineEntry {
    Platform& platform;
    explicit LineEntry(Platform& p) : platform(p) { platform.setLineEntry(true); }
    ~LineEntry() { platform.setLineEntry(false); }
    LineEntry(const LineEntry&) = delete;
    LineEntry& operator=(const LineEntry&) = delete;
  } entry(platform_);
  const bool cursorWasVisible = grid_.cursorVisible();
  grid_.setCursorVisible(true);
  std::string line;
  std::vector<Position> echoed;  // where each typed character stands, for Backspace
  // `echoed` and `line` grow and shrink together, so this needs a line that is not empty. Printing
  // the blank moves the cursor, hence the second move back.
  auto eraseLast = [&] {
    const Position at = echoed.back();
    echoed.pop_back();
    line.pop_back();
    grid_.moveCursor(at.row, at.column);
    grid_.print(" ");
    grid_.moveCursor(at.row, at.column);
  };
  for (;;) {
    const KeyString key = waitKey();
    if (key.size() != 1) continue;
    const char ch = key[0];
    if (ch == kEnter) break;
    if (ch == kBackspace) {
      if (!line.empty()) eraseLast();
    } else if (ch == kEsc) {
      while (!line.empty()) eraseLast();
    } else if (ch >= 32 && ch < 127 && line.size() < kLongestLine) {
      // Worked out before printing, because print moves the cursor. A column beyond kColumns means
      // the next character starts a new row: from row 10 it stands at row 11, column 1. On the
      // bottom row the window scrolls instead, so the new character stays on that row and the
      // earlier positions move up one.
      const bool wraps = grid_.cursorColumn() > kColumns;
      if (wraps && grid_.cursorRow() == grid_.windowBottom()) {
        for (auto& at : echoed) --at.row;  // the window scrolls under the typed text
      }
      const int row = wraps ? std::min(grid_.cursorRow() + 1, grid_.windowBottom()) : grid_.cursorRow();
      const int column = wraps ? 1 : grid_.cursorColumn();
      grid_.print(std::string(1, ch));
      echoed.push_back(Position{row, column});
      line += ch;
    }
  }
  grid_.setCursorVisible(cursorWasVisible);
  return line;
}

std::string Machine::readLine(std::string_view prompt) {
  for (;;) {
    grid_.print(prompt);
    grid_.print("? ");
    std::string line = trimmed(readEditedLine());
    if (line.find(',') == std::string::npos) return line;
    // Enter is not echoed, so the cursor still stands behind the typed text.
    grid_.newLine();
    grid_.print("Redo from start", Ending::NewLine);
  }
}

std::string Machine::readRawLine(std::string_view prompt) {
  grid_.print(prompt);
  return readEditedLine();
}

}  // namespace console
