// Start-up, the three-key menu, the help screen and the notice shown on quitting.
#include <filesystem>

#include "support/generator_fixture.h"

namespace fs = std::filesystem;

namespace {

using testing_support::rowWith;
using MenuAndScreens = GeneratorFixture;

// Only the names directly inside `directory` are looked at, and the match is on the prefix, so
// QSO-1.TXT and QSO-21.TXT both count. An empty directory gives false.
bool anyQsoFile(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().starts_with("QSO-")) return true;
  }
  return false;
}

// The two start-up steps are called by hand here, so the message can be read before the menu,
// which leaves row 10 blank, replaces it.
TEST_F(MenuAndScreens, StartUpShowsItsMessageInGreenOnBlackAndSetsTheState) {
  program.GENDEFAULTS();
  EXPECT_EQ(row(10), rowWith(26, "Initializing: please stand by."));
  EXPECT_EQ(machine.screen().cell(10, 26).foreground, 10);
  // Cell (1, 1) lies outside the message, so this shows that the black reaches the rest of the
  // screen.
  EXPECT_EQ(machine.screen().cell(1, 1).background, 0);
  EXPECT_EQ(program.specialFileName, "QSO-21.TXT");
  EXPECT_FALSE(program.quitRequested);
  program.LOADPHRASES();
  EXPECT_EQ(row(10), rowWith(26, "Initializing: please stand by."));
}

TEST_F(MenuAndScreens, MenuRowsAndTheCursorBehindThePrompt) {
  // A result of -1 means the scripted keys ran out while the program was still waiting for one. A
  // program that has ended gives 0.
  EXPECT_EQ(runKeys(""), -1);
  EXPECT_EQ(row(6), rowWith(15, "DITDAH2:  QSO Practice File Generator, version 1.1"));
  EXPECT_EQ(row(9), rowWith(26, "(H) Help information"));
  EXPECT_EQ(row(11), rowWith(26, "(G) Generate QSO text files"));
  EXPECT_EQ(row(13), rowWith(26, "(Q) Quit this program"));
  EXPECT_EQ(row(16), rowWith(30, "Enter your choice:"));
  // `row` drops trailing blanks, so the two behind the prompt need `at`. The 18 characters start
  // at column 30 and end at 47, the blanks fill 48 and 49, and the cursor waits at 50.
  EXPECT_EQ(at(16, 30, 20), "Enter your choice:  ");
  EXPECT_EQ(machine.cursorRow(), 16);
  EXPECT_EQ(machine.cursorColumn(), 50);
  EXPECT_TRUE(machine.screen().cursorVisible());
  EXPECT_EQ(machine.screen().cell(6, 15).foreground, 10);
  for (int r : {1, 7, 8, 10, 12, 14, 15, 17, 25}) EXPECT_EQ(row(r), "") << r;
}

TEST_F(MenuAndScreens, OtherKeysOnlyRedrawTheMenu) {
  // The literal is split after the Esc because a hex escape takes in every hex digit that follows
  // it: joined up, the 5 would become part of the escape.
  platform.type(
      "\r\x1b"
      "5x ");
  platform.key(console::scanKey(console::scan::kF1));
  platform.key(console::scanKey(console::scan::kUp));
  EXPECT_EQ(runKeys(""), -1);
  // With no keys left, each one was taken by the program, so the checks below describe the state
  // after the last of them.
  EXPECT_EQ(platform.keysLeft(), 0u);
  EXPECT_FALSE(program.quitRequested);
  EXPECT_FALSE(anyQsoFile(machine.workingDirectory()));
  EXPECT_EQ(row(6), rowWith(15, "DITDAH2:  QSO Practice File Generator, version 1.1"));
}

TEST_F(MenuAndScreens, LowerCaseKeysActLikeUpperCase) {
  EXPECT_EQ(runKeys("g"), -1);
  EXPECT_TRUE(fs::exists(file("QSO-21.TXT")));
  // A separate session keeps the files and the screen of the first run out of the help check.
  GeneratorSession help;
  EXPECT_EQ(help.runKeys("h"), -1);
  EXPECT_EQ(help.row(24), rowWith(27, "Press any key to continue."));
}

TEST_F(MenuAndScreens, HelpScreenByRowAndColumn) {
  EXPECT_EQ(runKeys("H"), -1);
  struct Line {
    int row, column;
    const char* text;
  };
  // Rows must be listed in ascending order, since the loop below finds the blank rows from the
  // gaps between them.
  const Line lines[] = {
      {2, 21, "DITDAH2, version 1.1 Help Information"},
      {4, 8, "This program provides a means to generate new QSO practice files"},
      {5, 8, "in order to practice Morse code."},
      {7, 8, "Although this program was designed to be used with DITDAH1, it can"},
      {8, 8, "be used readily with any Morse code practice program which accepts"},
      {9, 8, "standard ASCII text files as input."},
      {11, 8, "This program is set up to generate 20 pseudo-random QSO text files."},
      {12, 8, "They are called  QSO-1.TXT  through  QSO-21.TXT.  Any files of the"},
      {13, 8, "same name under the working directory will be overwritten.  If you"},
      {14, 8, "wish to save any such files,  QUIT  the program without generating"},
      {15, 8, "the new files,  and  rename or  move that which you desire to save."},
      {17, 8, "QSO-21.TXT is a special file.  It contains all the characters that"},
      {18, 8, "were put in any of the others.   It attempts  to simulate what you"},
      {19, 8, "might hear over the air as you scan across the band."},
      {21, 8, "Please  excuse  geographical impossibilities  and equipment rating"},
      {22, 8, "violations and any other chance peculiarities.           Thank you."},
      {24, 27, "Press any key to continue."},
  };
  // `next` is the first row not yet checked. After the line on row 2 it is 3, so the line on row 4
  // first requires row 3 to be blank. Row 5 then follows with no gap.
  int next = 1;
  for (const Line& line : lines) {
    for (; next < line.row; ++next) EXPECT_EQ(row(next), "") << next;
    EXPECT_EQ(row(line.row), rowWith(line.column, line.text)) << line.row;
    next = line.row + 1;
  }
  // The loop ends with the last listed line, on row 24, so the bottom row needs its own check.
  EXPECT_EQ(row(25), "");
}

TEST_F(MenuAndScreens, AnyKeyLeavesTheHelpScreen) {
  platform.type("H");
  platform.key(console::scanKey(console::scan::kF1));
  // With the F1 above, this makes three visits: H opens the help, and F1, Esc and Enter in turn
  // close it. H is not a hex digit, so the escape needs no split here.
  platform.type("H\x1bH\r");
  EXPECT_EQ(runKeys(""), -1);
  EXPECT_EQ(platform.keysLeft(), 0u);
  EXPECT_EQ(row(6), rowWith(15, "DITDAH2:  QSO Practice File Generator, version 1.1"));
}

TEST_F(MenuAndScreens, QuittingShowsTheNoticeAndLeavesItVisibleInWhiteOnBlack) {
  EXPECT_EQ(runKeys("q"), -1);  // waiting on the notice
  EXPECT_EQ(row(2), rowWith(9, "DITDAH2: a QSO file generation utility, version 1.1"));
  EXPECT_TRUE(row(4).ends_with("Release date: June 4, 1989"));
  EXPECT_EQ(at(24, 26, 28), "Press any key to continue.  ");
  EXPECT_EQ(machine.cursorRow(), 24);
  // The 26 characters of the prompt fill columns 26 to 51, which leaves one blank before the
  // cursor.
  EXPECT_EQ(machine.cursorColumn(), 53);
  std::string notice;
  for (int r = 3; r <= 21; ++r) {
    // The line break between rows means that a phrase searched for below must stand whole on one
    // row.
    notice += row(r) + "\n";
    // Index 8 is column 9, so each line of text must start exactly there, neither further left nor
    // further right.
    EXPECT_TRUE(row(r).empty() || (row(r).starts_with("        ") && row(r)[8] != ' ')) << r;
  }
  EXPECT_NE(notice.find("MIT licence"), std::string::npos);
  EXPECT_NE(notice.find("LICENSE"), std::string::npos);
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), "");

  // The first session is still waiting on the notice. This one also gets the key that dismisses
  // it, so the program ends with status 0 and the notice must still be on the screen.
  GeneratorSession ended;
  EXPECT_EQ(ended.runKeys("Q\x1b"), 0);
  EXPECT_EQ(ended.row(2), rowWith(9, "DITDAH2: a QSO file generation utility, version 1.1"));
  EXPECT_EQ(ended.machine.screen().foreground(), 7);
  EXPECT_EQ(ended.machine.screen().background(), 0);
  EXPECT_FALSE(anyQsoFile(ended.machine.workingDirectory()));
}

TEST_F(MenuAndScreens, TheNoticeComesOnlyOnQuitting) {
  // G comes back to the menu by itself and H then stays open, so the rows read below are those of
  // the help screen.
  EXPECT_EQ(runKeys("GH"), -1);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r).find("Release date"), std::string::npos);
  EXPECT_EQ(runKeys(""), -1);
}

}  // namespace
