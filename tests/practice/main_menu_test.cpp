// Start-up, the main menu, the defaults dialogue and the ending of ditdah1.
#include "support/practice_fixture.h"

using testing_support::rowWith;

namespace {
// Each entry is a screen row, as text, and what stands there. The title carries its own leading
// blanks, while the other lines are without the indent that puts them at column 20.
const char* const kMenu[][2] = {
    {"3", "             DITDAH1:  Morse Code Practice Program, version 2.3"},
    {"5", "(L) Load previously-saved setup"},
    {"6", "(D) Display current setup"},
    {"7", "(R) Re-establish default setup"},
    {"8", "(S) Save current setup"},
    {"10", "(T) Set transmission rates"},
    {"11", "(F) Set tone frequency"},
    {"12", "(P) Set practice session length"},
    {"14", "(K) Set keyboard response parameters"},
    {"15", "(I) Set character source and outputs"},
    {"16", "(C) Set screen colors"},
    {"18", "(E) Exit this menu and start code practice"},
    {"19", "(Q) Quit this program"},
};

// Drives the program through run() with scripted keys, then reads the menu back from the screen.
class MainMenuTest : public PracticeFixture {
 protected:
  // Runs the program until the script runs out while the main menu waits for a key.
  void runToMenu() {
    // The exception is the normal way out: it comes when the menu asks for a key the script no
    // longer has, and the screen stays as it was drawn.
    try {
      program.run();
    } catch (const console::ScriptExhausted&) {
    }
  }
  void expectMainMenu() {
    for (const auto& line : kMenu) {
      const int r = std::stoi(line[0]);
      // Row 3 is compared as it stands, its 13 blanks putting the D at column 14; the rest are
      // shifted to column 20.
      EXPECT_EQ(row(r), r == 3 ? line[1] : rowWith(20, line[1])) << "row " << r;
    }
    EXPECT_EQ(row(21), rowWith(24, "Enter your choice:"));
    // Rows are read without trailing blanks, so the two blanks behind the prompt show only in this
    // read of 20 cells. The cursor follows them: 24 + 20 = 44.
    EXPECT_EQ(at(21, 24, 20), "Enter your choice:  ");
    EXPECT_EQ(machine.cursorRow(), 21);
    EXPECT_EQ(machine.cursorColumn(), 44);
    EXPECT_TRUE(screen().cursorVisible());
    // With the 13 menu rows and the prompt row, these 11 make up all 25, so a stray line anywhere
    // fails.
    for (int r : {1, 2, 4, 9, 13, 17, 20, 22, 23, 24, 25}) EXPECT_EQ(row(r), "") << "row " << r;
  }
};
}  // namespace

TEST_F(MainMenuTest, StartsAtTheExactMainMenuInTheDefaultColours) {
  runToMenu();
  expectMainMenu();
  EXPECT_EQ(screen().cell(3, 14), (console::Cell{'D', 10, 0}));
  // The last cell is blank but still in colour 10, so the colours cover the whole screen and not
  // just the text.
  EXPECT_EQ(screen().cell(25, 80), (console::Cell{' ', 10, 0}));
  EXPECT_EQ(program.setup(), practice::defaultSetup());
  EXPECT_FALSE(program.loop().quitRequested);
  EXPECT_EQ(program.loop().escapeKey, "\x1b");
  EXPECT_EQ(program.loop().restFrequency, 32767);
}

TEST_F(MainMenuTest, KeysWithoutAnActionOnlyRedrawTheMenu) {
  // Enter, Esc, digits, G, function and cursor keys; pending screens return at once too.
  platform.type(
      "\r\x1b"
      "7g");
  platform.key(console::scanKey(59));
  platform.key(console::scanKey(72));
  runToMenu();
  EXPECT_EQ(platform.keysLeft(), 0u);
  EXPECT_FALSE(program.loop().quitRequested);
  expectMainMenu();
}

TEST_F(MainMenuTest, QuitShowsTheNoticeAndEndsInWhiteOnBlack) {
  // The q quits and the blank answers the notice's "Press any key". Without the blank, run() would
  // end in ScriptExhausted, which nothing catches here.
  platform.type("q ");
  EXPECT_EQ(program.run(), 0);
  EXPECT_TRUE(program.loop().quitRequested);
  EXPECT_EQ(row(2), rowWith(9, "DITDAH1: a Morse code practice utility, version 2.3"));
  // The padding carries the check to the screen's edge: 26 characters and 17 blanks from column 38
  // end at column 80.
  EXPECT_EQ(at(4, 38), "Release date: June 4, 1989" + std::string(17, ' '));
  EXPECT_EQ(at(24, 26), "Press any key to continue. " + std::string(28, ' '));
  for (int r = 3; r <= 22; ++r) {
    const std::string text = row(r);
    EXPECT_LE(text.size(), r == 4 ? 80u : 72u) << "row " << r;
    if (!text.empty() && r != 4) {
      // Index 8 is column 9, the notice's left margin.
      EXPECT_EQ(text.find_first_not_of(' '), 8u) << "row " << r;
    }
  }
  // The notice stays; what is written afterwards is white on black.
  EXPECT_EQ(screen().foreground(), 7);
  EXPECT_EQ(screen().background(), 0);
  EXPECT_EQ(screen().cell(2, 9), (console::Cell{'D', 10, 0}));
}

TEST_F(MainMenuTest, ReEstablishesTheDefaultsOnYOrY) {
  for (const char* yes : {"Y", "y"}) {
    ScriptedPractice fresh;
    auto& [p, m, prog] = fresh;
    prog.SETDEFAULTS();
    prog.setup().elementRate = 30;
    prog.setup().foregroundColor = 14;
    prog.setup().inputFileName = "OTHER.TXT";
    prog.setup().groupSelected[3] = practice::YesNo::Yes;
    // Other colours are put on the screen first, so that the check of cell (25, 1) can tell a
    // repainted screen from an untouched one.
    m.setColor(14, 1);
    // The first key answers the question, the x the "Press any key" that follows it.
    p.type(std::string(yes) + "x");
    prog.REDEFAULTS();
    EXPECT_EQ(prog.setup(), practice::defaultSetup()) << yes;
    EXPECT_EQ(testing_support::trimmedRow(m.screen(), 5),
              rowWith(19, "Default settings have been re-established."));
    EXPECT_EQ(testing_support::trimmedRow(m.screen(), 16), rowWith(27, "Press any key to continue."));
    EXPECT_EQ(m.screen().cell(25, 1), (console::Cell{' ', 10, 0}));  // the whole screen in the new colours
    EXPECT_EQ(p.keysLeft(), 0u);
  }
}

TEST_F(MainMenuTest, AnyOtherAnswerKeepsTheSetup) {
  for (const std::string& no :
       {std::string("N"), std::string("\r"), std::string("\x1b"), console::scanKey(59)}) {
    ScriptedPractice fresh;
    auto& [p, m, prog] = fresh;
    prog.SETDEFAULTS();
    prog.setup().pauseRate = 8;
    // One key is enough: a refusal returns without a further wait. The scan code has to arrive as
    // a single key, hence key() and not type().
    p.key(no);
    prog.REDEFAULTS();
    EXPECT_EQ(prog.setup().pauseRate, 8);
    // The question is still on the screen and the cursor still behind it, so no confirmation was
    // drawn.
    EXPECT_EQ(testing_support::trimmedRow(m.screen(), 5),
              rowWith(20, "Re-establish default settings?  (Y/N)"));
    EXPECT_EQ(m.cursorRow(), 16);
    EXPECT_EQ(m.cursorColumn(), 27);
  }
}

TEST_F(MainMenuTest, RFromTheMenuThenYComesBackToTheMenuWithDefaults) {
  platform.type("rY ");
  runToMenu();
  EXPECT_EQ(platform.keysLeft(), 0u);
  expectMainMenu();
}
