/*
 * Checks how file names become fixed-width directory cells and how a whole listing lands on the
 * screen. The first two tests call directoryCell directly, comparing plain bytes and then the
 * characters a terminal would draw. The last one creates real files in the scripted platform's
 * folder, lets a Machine list them and reads the screen back row by row.
 */
#include "console/directory_listing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "console/glyphs.h"
#include "console/machine.h"
#include "console/scripted_platform.h"
#include "support/screen_text.h"

using console::directoryCell;
using console::DirectoryEntry;

TEST(DirectoryListing, CellsOfEighteenCharacters) {
  struct Case {
    DirectoryEntry entry;
    std::string cell;
  };
  // A cell is 8 columns of name, 4 of dot and extension, and 6 that are blank or hold "<DIR> ",
  // together 18. The 23 characters of the long name are filled up with 13 blanks to two cells, 36.
  // The leading dot of ".hidden" does not start an extension.
  const Case cases[] = {
      {{"DITDAH1.CFG", false}, "DITDAH1 .CFG      "},
      {{"QSO-1.TXT", false}, "QSO-1   .TXT      "},
      {{"SUBDIR", true}, "SUBDIR  .   <DIR> "},
      {{"A.B", false}, "A       .B        "},
      {{"README", false}, "README  .         "},
      // Longer names keep every character and take the cells they need.
      {{"a-rather-long-name.text", false}, "a-rather-long-name.text       " + std::string(6, ' ')},
      {{".hidden", false}, ".hidden " + std::string(10, ' ')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::shownBytes(directoryCell(c.entry)), c.cell) << c.entry.name;
    EXPECT_EQ(directoryCell(c.entry).size() % 18, 0u) << c.entry.name;
  }
}

// What a UTF-8 terminal draws for shown text.
std::string drawn(const console::ShownText& text) {
  std::string utf8;
  for (const auto& cell : text) {
    // A glyph of its own takes precedence; 0 means that the cell shows the picture of its byte.
    const char32_t c = cell.glyph != 0 ? cell.glyph : console::cellGlyph(cell.byte);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 gives C3 A9: the top bits are 3, the low six 0x29.
      utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      // U+FFFD gives EF BF BD. Three bytes reach up to U+FFFF, which covers the characters
      // expected below.
      utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return utf8;
}

// Names are shown as their characters, a cell each, so the columns stay in line; what a
// cell cannot hold, or the terminal would not show, is drawn as U+FFFD.
TEST(DirectoryListing, NamesShowAsTheirCharacters) {
  struct Case {
    std::string name;
    std::string drawn;
  };
  // Widths count characters, not UTF-8 bytes: the 17 characters of the "au-lait" name plus 19
  // blanks make 36. The literal "a\xff" is split before "b.txt" because b is a hex digit and would
  // be read as part of the escape.
  const Case cases[] = {
      {"utf8-\u00e9.txt", "utf8-\u00e9  .txt      "},                    // a PC character
      {"\u0142\u00f3d\u017a.txt", "\u0142\u00f3d\u017a    .txt      "},  // no PC picture
      {"\u0444\u0430\u0439\u043b.txt", "\u0444\u0430\u0439\u043b    .txt      "},
      {"\u65e5\u672c.txt", "\ufffd\ufffd      .txt      "},  // two columns each
      {"e\u0301.txt", "e\ufffd      .txt      "},            // a combining accent
      {"rlo\u202e.txt", "rlo\ufffd    .txt      "},
      {"c1\xc2\x9b.txt", "c1\ufffd     .txt      "},
      {"a\xff"
       "b.txt",
       "a\ufffdb     .txt      "},                    // the PC's blank
      {"a\x01\x1b", "a\u263a\u2190     .         "},  // controls as their pictures
      {"old\xe9.txt", "old\u0398    .txt      "},     // not UTF-8: the PC's byte
      {"caf\u00e9-au-lait.text", "caf\u00e9-au-lait.text" + std::string(19, ' ')},
  };
  for (const Case& c : cases) {
    const console::ShownText cell = directoryCell({c.name, false});
    EXPECT_EQ(drawn(cell), c.drawn) << c.drawn;
    EXPECT_EQ(cell.size() % 18, 0u) << c.drawn;
  }
}

TEST(DirectoryListing, ListsSortedEntriesFourCellsALineAndTheFreeSpace) {
  console::ScriptedPlatform platform;
  console::Machine machine(platform);
  // Created out of order, so that a sorted listing cannot come from the order of creation.
  for (const char* name : {"E.TXT", "B.TXT", "D.TXT", "A.TXT", "C.TXT"}) {
    std::ofstream(platform.workingDirectory() / name) << "x";
  }
  std::filesystem::create_directory(platform.workingDirectory() / "SUB");
  // Starting at the top fixes the rows checked below: the path, two rows of entries, the free
  // space.
  machine.moveCursor(1, 1);
  machine.listDirectory("");
  const auto& screen = machine.screen();
  EXPECT_EQ(testing_support::trimmedRow(screen, 1), platform.workingDirectory().string());
  // Four cells of 18 fill 72 columns, so the six entries split into four and two.
  EXPECT_EQ(testing_support::trimmedRow(screen, 2),
            "A       .TXT      B       .TXT      C       .TXT      D       .TXT");
  EXPECT_EQ(testing_support::trimmedRow(screen, 3), "E       .TXT      SUB     .   <DIR>");
  const std::string free = testing_support::trimmedRow(screen, 4);
  EXPECT_EQ(free.front(), ' ');
  // " Bytes free" is 11 characters long.
  EXPECT_EQ(free.substr(free.size() - 11), " Bytes free");
  // stoull skips the leading blanks and stops at the space after the digits.
  EXPECT_GT(std::stoull(free), 0u);
  EXPECT_EQ(machine.cursorRow(), 5);

  const auto matching = console::readDirectory(platform.workingDirectory(), "*.txt");
  // The lower-case pattern matches the five upper-case names and leaves out SUB.
  EXPECT_EQ(matching.size(), 5u);
}
