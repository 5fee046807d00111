/*
 * Drives ScreenGrid through printing, scrolling and clearing, then reads back its cells, rows and
 * cursor. Rows and columns count from 1 on a screen of 25 by 80. The window set by setWindow or
 * setScreen limits scrolling and clearWindow, yet the cursor may be moved and text printed outside
 * it. Results therefore depend on the window and colours set before each call.
 */
#include "console/screen_grid.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

using console::Ending;
using console::ScreenGrid;
using testing_support::trimmedRow;

TEST(ScreenGrid, PrintWithBothEndingsAndWrapAtColumn80) {
  ScreenGrid grid;
  grid.moveCursor(3, 14);
  grid.print("abc");
  EXPECT_EQ(grid.cursorRow(), 3);
  EXPECT_EQ(grid.cursorColumn(), 17);
  grid.print("de", Ending::NewLine);
  EXPECT_EQ(grid.cursorRow(), 4);
  EXPECT_EQ(grid.cursorColumn(), 1);
  EXPECT_EQ(trimmedRow(grid, 3), std::string(13, ' ') + "abcde");

  grid.moveCursor(10, 75);
  // Columns 75 to 80 take six digits and 6789 wraps to row 11, which leaves the cursor in column
  // 5.
  grid.print("0123456789");
  // The string counts from 0, so offset 74 is column 75.
  EXPECT_EQ(grid.rowText(10).substr(74), "012345");
  EXPECT_EQ(trimmedRow(grid, 11), "6789");
  EXPECT_EQ(grid.cursorRow(), 11);
  EXPECT_EQ(grid.cursorColumn(), 5);
}

TEST(ScreenGrid, FillingColumn80ThenNewLineAdvancesOneRowOnly) {
  ScreenGrid grid;
  grid.moveCursor(5, 1);
  grid.print(std::string(80, 'x'));
  EXPECT_EQ(grid.cursorRow(), 5);  // waits behind column 80, nothing scrolled yet
  // The wrap is still pending here, so the new line uses it up; wrapping and then ending the line
  // would skip row 6.
  grid.print("", Ending::NewLine);
  EXPECT_EQ(grid.cursorRow(), 6);
  grid.print("y");
  EXPECT_EQ(trimmedRow(grid, 6), "y");
}

TEST(ScreenGrid, ScrollsInsideTheWindowOnly) {
  ScreenGrid grid;
  grid.moveCursor(1, 1);
  grid.print("header");
  grid.moveCursor(25, 1);
  grid.print("footer");
  grid.setWindow(9, 11);
  // Setting the window also moves the cursor to its top row.
  EXPECT_EQ(grid.cursorRow(), 9);
  // The new line after "three" on row 11 scrolls "one" away, and the one after "four" scrolls
  // "two" away, which leaves three, four and an empty row.
  for (const char* line : {"one", "two", "three", "four"}) grid.print(line, Ending::NewLine);
  EXPECT_EQ(trimmedRow(grid, 9), "three");
  EXPECT_EQ(trimmedRow(grid, 10), "four");
  EXPECT_EQ(trimmedRow(grid, 11), "");
  EXPECT_EQ(trimmedRow(grid, 1), "header");
  EXPECT_EQ(trimmedRow(grid, 25), "footer");
  EXPECT_EQ(trimmedRow(grid, 8), "");

  // Text that wraps past the bottom row scrolls too.
  grid.moveCursor(11, 79);
  // a and b fill columns 79 and 80; c needs another row, so the window scrolls, "ab" moves up to
  // row 10 and c starts row 11.
  grid.print("abc");
  EXPECT_EQ(grid.rowText(10).substr(78), "ab");
  EXPECT_EQ(trimmedRow(grid, 11), "c");
}

TEST(ScreenGrid, ClearWindowUsesCurrentColoursAndLeavesTheRest) {
  ScreenGrid grid;
  grid.moveCursor(25, 1);
  grid.print("kept");
  grid.setScreen();  // rows 1 to 24; the screen stays as it was
  EXPECT_EQ(trimmedRow(grid, 25), "kept");
  grid.setColor(10, 1);
  grid.clearWindow();
  // A cleared cell is a blank in the colours set last, not in the defaults.
  EXPECT_EQ(grid.cell(24, 80), (console::Cell{' ', 10, 1}));
  EXPECT_EQ(grid.cell(25, 2).ch, 'e');
  EXPECT_EQ(grid.cursorRow(), 1);
  grid.clearScreen();
  EXPECT_EQ(grid.cell(25, 2), (console::Cell{' ', 10, 1}));
  grid.setColor(20, 4);
  grid.print("b");
  EXPECT_EQ(grid.cell(1, 1), (console::Cell{'b', 20, 4}));
}

TEST(ScreenGrid, NewLineOnTheLastRowOutsideTheWindowDoesNotScroll) {
  ScreenGrid grid;
  grid.setScreen();
  grid.moveCursor(24, 1);
  grid.print("bottom of window");
  grid.moveCursor(25, 27);
  grid.print("Press any key to continue.");
  EXPECT_EQ(trimmedRow(grid, 24), "bottom of window");
  // Row 25 lies below the window and is the last of the screen, so the cursor has no row to move
  // to and the window's text must stay put.
  grid.print("", Ending::NewLine);
  EXPECT_EQ(grid.cursorRow(), 25);
  EXPECT_EQ(trimmedRow(grid, 24), "bottom of window");
}
