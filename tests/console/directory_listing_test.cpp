/*
 * Checks how one directory entry is laid out as text, then how a whole listing lands on the screen
 * of a Machine whose scripted platform supplies a real working directory. The second test creates
 * its files there first, because the listing reads the disk.
 */
#include "console/directory_listing.h"

#include <gtest/gtest.h>

#include <fstream>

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
  // A short name fills 8 characters, the dot and extension 4, and the last 6 hold "<DIR> " or
  // blanks: 18 in all.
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
    EXPECT_EQ(directoryCell(c.entry), c.cell) << c.entry.name;
    // The long name has 23 characters, which do not fit 18, so it is padded to two cells, 36.
    EXPECT_EQ(directoryCell(c.entry).size() % 18, 0u) << c.entry.name;
  }
}

TEST(DirectoryListing, ListsSortedEntriesFourCellsALineAndTheFreeSpace) {
  console::ScriptedPlatform platform;
  console::Machine machine(platform);
  // Created out of order, so the rows below come out right only if the listing sorts them.
  for (const char* name : {"E.TXT", "B.TXT", "D.TXT", "A.TXT", "C.TXT"}) {
    std::ofstream(platform.workingDirectory() / name) << "x";
  }
  std::filesystem::create_directory(platform.workingDirectory() / "SUB");
  machine.moveCursor(1, 1);
  machine.listDirectory("");
  const auto& screen = machine.screen();
  EXPECT_EQ(testing_support::trimmedRow(screen, 1), platform.workingDirectory().string());
  EXPECT_EQ(testing_support::trimmedRow(screen, 2),
            "A       .TXT      B       .TXT      C       .TXT      D       .TXT");
  EXPECT_EQ(testing_support::trimmedRow(screen, 3), "E       .TXT      SUB     .   <DIR>");
  const std::string free = testing_support::trimmedRow(screen, 4);
  EXPECT_EQ(free.front(), ' ');
  EXPECT_EQ(free.substr(free.size() - 11), " Bytes free");
  EXPECT_GT(std::stoull(free), 0u);
  // Six entries at four a line take rows 2 and 3, between the path on row 1 and the free space on
  // row 4, which leaves the cursor on row 5.
  EXPECT_EQ(machine.cursorRow(), 5);

  // The lower-case pattern must match the upper-case names; SUB does not fit it, which leaves the
  // five files.
  const auto matching = console::readDirectory(platform.workingDirectory(), "*.txt");
  EXPECT_EQ(matching.size(), 5u);
}
