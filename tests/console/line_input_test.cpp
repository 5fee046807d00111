// Read line and read raw line: echo, editing, trimming and "Redo from start".
#include <gtest/gtest.h>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "support/screen_text.h"

using testing_support::trimmedRow;

namespace {
// The machine refers to the platform while it is built, so platform is declared first. Tests queue
// their keys with type before calling a read, which then takes them from the queue.
class LineInputTest : public ::testing::Test {
 protected:
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  std::string row(int n) const { return trimmedRow(machine.screen(), n); }
};
}  // namespace

TEST_F(LineInputTest, EchoesTrimsAndLeavesTheCursorBehindTheText) {
  platform.type("  my.cfg  \r");
  machine.moveCursor(9, 15);
  EXPECT_EQ(machine.readLine("Name: "), "my.cfg");
  // The result is trimmed but the echo is not: the blanks typed before my.cfg stay on the screen.
  EXPECT_EQ(row(9), std::string(14, ' ') + "Name: ?   my.cfg");
  EXPECT_EQ(machine.cursorRow(), 9);
  // Starting at column 15, "Name: ? " takes 8 columns and the typed text 10, blanks included, so
  // the cursor stands at 33.
  EXPECT_EQ(machine.cursorColumn(), 15 + 8 + 10);
}

TEST_F(LineInputTest, BackspaceAndEscEdit) {
  struct Case {
    std::string keys;
    std::string result;
  };
  // Backspaces on an empty line do nothing, and Esc discards what was typed so far. The NUL is
  // appended as a char because inside a literal it would end the string.
  const Case cases[] = {
      {"abc\b\bX\r", "aX"},
      {"\b\bab\r", "ab"},
      {"abc\x1b"
       "de\r",
       "de"},
      {std::string("a") + '\x7f' + "b\r", "ab"},  // unprintable keys are not typed
      {std::string("a") + '\0' + ";b\r", "a;b"},
  };
  for (const auto& c : cases) {
    // A fresh platform and machine per case keep leftover keys and the cursor position out of the
    // next one.
    console::ScriptedPlatform p;
    console::Machine m(p);
    p.type(c.keys);
    EXPECT_EQ(m.readRawLine(""), c.result) << c.keys;
  }
}

TEST_F(LineInputTest, BackspaceWorksAcrossAWrappedRow) {
  // From column 75 the prompt takes 75 and 76, abcd fills 77 to 80 and efgh wraps to row 6. Four
  // backspaces must clear row 6 again and leave row 5 intact.
  machine.moveCursor(5, 75);
  platform.type("abcdefgh\b\b\b\b\r");
  EXPECT_EQ(machine.readRawLine("> "), "abcd");
  EXPECT_EQ(row(5), std::string(74, ' ') + "> abcd");
  EXPECT_EQ(row(6), "");
}

TEST_F(LineInputTest, ACommaAsksAgainAfterRedoFromStart) {
  platform.type("a,b\rok\r");
  machine.moveCursor(9, 15);
  EXPECT_EQ(machine.readLine("Enter: "), "ok");
  EXPECT_EQ(row(9), std::string(14, ' ') + "Enter: ? a,b");
  // The refused line stays on the screen; the message takes the next row, and the prompt is
  // repeated from column 1.
  EXPECT_EQ(row(10), "Redo from start");
  EXPECT_EQ(row(11), "Enter: ? ok");
}

TEST_F(LineInputTest, RawLineKeepsBlanksAndCommasAndStopsAt255) {
  platform.type(" a, b \r");
  EXPECT_EQ(machine.readRawLine("Chars: "), " a, b ");
  // The line keeps 255 of the 300 characters, and Enter must still end it once it is full.
  platform.type(std::string(300, 'x') + "\r");
  EXPECT_EQ(machine.readRawLine("").size(), 255u);
}
