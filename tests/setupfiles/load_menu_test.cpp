// The setup load screen.
#include "setupfiles/setup_fixture.h"

using testing_support::rowWith;

namespace {
// The first string of a pair is the screen row and the second is what stands there from column 20.
// expectLoadMenu turns the row into a number with std::stoi, which throws on an entry that does
// not begin with one.
const char* const kLoadMenu[][2] = {
    {"4", "Setup file specification and loading"},
    {"8", "Choices:"},
    {"10", "(C) Change the file name"},
    {"11", "(D) Display the current setup"},
    {"12", "(V) View the current working directory"},
    {"13", "(L) Load the configuration"},
};

// A test types its keys first and then calls LOADMENU. Where the screen should stop for a key,
// runUntilItWaits turns the exhausted script into true and the screen stays as it stood; where it
// should return by itself, LOADMENU is called directly, so one wait too many ends the test with an
// exception.
class LoadMenu : public SetupFixture {
 protected:
  // The prompt begins at column 24 and is 20 characters long, blanks included, so the cursor must
  // stand at 24 + 20 = 44.
  void expectLoadMenu(const std::string& fileName) {
    for (const auto& line : kLoadMenu) EXPECT_EQ(row(std::stoi(line[0])), rowWith(20, line[1])) << line[1];
    EXPECT_EQ(row(6), rowWith(20, "The current setup file name is " + fileName));
    EXPECT_EQ(row(15), rowWith(18, "(Esc) Exit this menu"));
    EXPECT_EQ(at(17, 24, 20), "Enter your choice:  ");
    EXPECT_EQ(machine.cursorRow(), 17);
    EXPECT_EQ(machine.cursorColumn(), 44);
    // Rows 5 and 16 carry text after a load, so finding them empty shows that the menu was drawn
    // on a cleared screen.
    for (int r : {1, 2, 3, 5, 7, 9, 14, 16, 18, 25}) EXPECT_EQ(row(r), "") << "row " << r;
  }

  // A setup that differs from the defaults in stored fields, saved as `name`.
  practice::Setup savedSetup(const std::string& name, const std::string& version = "2.3") {
    practice::Setup saved = practice::defaultSetup();
    saved.elementRate = 30;
    saved.toneFrequency = 600;
    saved.foregroundColor = 14;
    saved.backgroundColor = 1;
    saved.groupSelected[2] = practice::YesNo::Yes;
    saved.practiceChars = "EISH5-TMO0,/";
    saved.inputFileName = "LESSON 4.TXT";
    std::string text = practice::setupFileText(saved);
    // The search includes the quotes, so 5 characters are replaced: the three of the version and
    // the two quotes. With the default argument the text replaces itself.
    text.replace(text.find("\"2.3\""), 5, "\"" + version + "\"");
    writeFile(name, text);
    // The setup file's own name is not among the items in the file, so the returned setup still
    // has the default name. A test that loads under another name must set setupFileName in the
    // setup it expects.
    return saved;
  }
};
}  // namespace

TEST_F(LoadMenu, LoadsAFileOfThisVersionAndAppliesItsColoursAtOnce) {
  const practice::Setup saved = savedSetup("DITDAH1.CFG");
  platform.type("l");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  EXPECT_EQ(program.setup(), saved);
  EXPECT_EQ(row(5), rowWith(27, "Done loading DITDAH1.CFG"));
  EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
  for (int r : {1, 4, 6, 10, 11, 15, 17}) EXPECT_EQ(row(r), "") << "row " << r;
  // Written after the load in the new colours; the screen behind keeps the old ones until the
  // next clear.
  EXPECT_EQ(screen().cell(5, 27), (console::Cell{'D', 14, 1}));
  // Foreground 10 on background 0 is the default pair, so this cell was not repainted by the load.
  EXPECT_EQ(screen().cell(1, 1), (console::Cell{' ', 10, 0}));
}

TEST_F(LoadMenu, EnterAfterTheLoadShowsTheMenuAgainInTheLoadedColours) {
  savedSetup("DITDAH1.CFG");
  platform.type("l\r");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  expectLoadMenu("DITDAH1.CFG");
  // The last cell of the screen holds a blank in the new colours, which shows that the clear
  // itself used them and not just the text.
  EXPECT_EQ(screen().cell(25, 80), (console::Cell{' ', 14, 1}));
  EXPECT_EQ(screen().cell(4, 20), (console::Cell{'S', 14, 1}));
}

TEST_F(LoadMenu, EscAfterTheLoadLeavesAtOnceAndEnterAtTheMenuLeavesToo) {
  const practice::Setup saved = savedSetup("DITDAH1.CFG");
  platform.type("L\x1b");
  program.LOADMENU();
  EXPECT_EQ(program.setup(), saved);
  EXPECT_EQ(platform.keysLeft(), 0u);

  // The first blank dismisses the notice and the second is an ordinary key at the menu, which must
  // not leave it, or Enter would remain unread.
  platform.type("L  \r");  // load, a key, the menu again, Enter leaves
  program.LOADMENU();
  EXPECT_EQ(platform.keysLeft(), 0u);
  expectLoadMenu("DITDAH1.CFG");
}

TEST_F(LoadMenu, AnotherVersionWarnsTwiceAndStillLoads) {
  savedSetup("OLD.CFG", "2.2");
  program.setup().setupFileName = "OLD.CFG";
  platform.type("l");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  // The usual message of a finished load must be missing here, because the warning comes before
  // the remaining items are read.
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(10), rowWith(10, "This setup file was created by a different software version."));
  EXPECT_EQ(row(11), rowWith(10, "I shall attempt to read it anyway."));
  EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
  practice::Setup unchanged = practice::defaultSetup();
  unchanged.setupFileName = "OLD.CFG";
  EXPECT_EQ(program.setup(), unchanged) << "nothing is read before the key";
  // The exhausted script throws out of LOADMENU while the warning waits, and that way out must
  // close file number 1 as well.
  EXPECT_FALSE(machine.files().isOpen(1)) << "closed when the screen is left, however";
}

TEST_F(LoadMenu, AnotherVersionEndsWithTheResaveAdvice) {
  practice::Setup expected = savedSetup("OLD.CFG", "2.2");
  expected.setupFileName = "OLD.CFG";
  program.setup().setupFileName = "OLD.CFG";
  platform.type("l\x1b");  // Esc at the warning is not the key that decides
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  EXPECT_EQ(program.setup(), expected);
  EXPECT_EQ(program.setupFile().fileVersion, "2.2");
  EXPECT_EQ(row(5), rowWith(27, "Done loading OLD.CFG"));
  EXPECT_EQ(row(10), rowWith(10, "This setup file was created by a different software version."));
  EXPECT_EQ(row(11), rowWith(10, "Resave this setup file to update the file format and content."));
  EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
  // The earlier call ended with the exception, so this one starts again at the menu, where Esc
  // leaves.
  platform.type("\x1b");
  program.LOADMENU();
}

TEST_F(LoadMenu, AFileOfAnotherPackageLeavesTheScreenWithTheSetupUnchanged) {
  // The first file has no quotes, the second has text after a closing quote, and the third differs
  // from a real setup file only in the case of its identifier. The same message is expected for
  // all three.
  const std::pair<const char*, std::string> files[] = {
      {"QSO-1.TXT", "CQ CQ CQ DE W1AW W1AW K"},
      {"QUOTED.TXT", "\"Hello\" he said, and went on."},
      {"LOWER.CFG", "\"ditdah1\",\"2.3\"\r\n"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    writeFile(name, bytes);
    program.setup().setupFileName = name;
    platform.type("L");
    EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
    EXPECT_EQ(row(10), rowWith(13, "This file was created by a different software package."));
    EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
    EXPECT_FALSE(machine.files().isOpen(1));

    // Enter is used up by the notice. If the notice led back to the menu, the menu would find no
    // key and the call would throw.
    platform.type("L\r");  // whatever the key, back to the caller
    program.LOADMENU();
    EXPECT_EQ(platform.keysLeft(), 0u);
    practice::Setup expected = practice::defaultSetup();
    expected.setupFileName = name;
    EXPECT_EQ(program.setup(), expected);
  }
}

TEST_F(LoadMenu, EqualColoursAreRepairedToTheDefaultPair) {
  std::string text = defaultFile();
  // Item 3 is the background and item 7 the foreground, so the two edits make both colours 7.
  text.replace(text.find("0,15,"), 5, "7,15,");
  text.replace(text.find("22,10,"), 6, "22,7,");
  writeFile("DITDAH1.CFG", text);
  platform.type("L\x1b");
  program.LOADMENU();
  EXPECT_EQ(program.setup().foregroundColor, 10);
  EXPECT_EQ(program.setup().backgroundColor, 0);
  // Text in equal colours would be invisible, so the repair has to come before the notice is
  // written.
  EXPECT_EQ(screen().cell(5, 27), (console::Cell{'D', 10, 0}));
}

TEST_F(LoadMenu, FailedLoadsReturnToTheMenuWithSetupAndFileUntouched) {
  std::filesystem::create_directory(file("SUB.CFG"));
  // The cut falls just before item 21, so 20 good items are read before the end is met.
  const std::string shortFile = defaultFile().substr(0, defaultFile().find("\"QSO-1.TXT\""));
  writeFile("SHORT.CFG", shortFile);
  std::string damaged = defaultFile();
  // Letters O stand in for the zeros of item 29. The 28 items before it are sound, so an unchanged
  // setup shows that they were not applied one by one.
  damaged.replace(damaged.find("700,"), 4, "7OO,");
  writeFile("DAMAGED.CFG", damaged);
  writeFile("EMPTY.CFG", "");
  std::string nulName = defaultFile();
  // The length 12 must be given, since a plain C string would end at the NUL after IN.
  nulName.replace(nulName.find("\"QSO-1.TXT\""), 11, std::string("\"IN\0PUT.TXT\"", 12));
  writeFile("NULNAME.CFG", nulName);
  const std::pair<const char*, const char*> cases[] = {
      {"MISSING.CFG", "File not found"},
      {"NOWHERE/A.CFG", "Path not found"},
      {"SUB.CFG", "Permission denied"},
      {"SHORT.CFG", "Input past end of file"},
      {"EMPTY.CFG", "Input past end of file"},
      {"DAMAGED.CFG", "Item 29 of the setup file is not a whole number"},
      {"NULNAME.CFG", "Item 21 of the setup file holds a control character"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    program.setup() = practice::defaultSetup();
    // A colour other than the default makes a failed load that fell back to the defaults show up
    // as a change.
    program.setup().foregroundColor = 11;
    program.setup().setupFileName = name;
    const practice::Setup before = program.setup();
    platform.type("L");
    EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
    EXPECT_EQ(row(10), rowWith(10, message));
    EXPECT_EQ(row(11), rowWith(10, std::string("while reading the setup file ") + name));
    EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
    EXPECT_FALSE(machine.files().isOpen(1));
    EXPECT_EQ(program.setup(), before);

    platform.type("L\x1b");  // even Esc at the notice goes back to the load menu
    EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
    expectLoadMenu(name);
    EXPECT_EQ(program.setup(), before);
  }
  EXPECT_EQ(readFile("SHORT.CFG"), shortFile);
  EXPECT_EQ(readFile("DAMAGED.CFG"), damaged);
}

TEST_F(LoadMenu, AnUpperCaseNameFindsAFileThatDiffersOnlyInCase) {
  const practice::Setup saved = savedSetup("setup2.cfg");
  platform.type("csetup2.cfg\rL\x1b");
  program.LOADMENU();
  EXPECT_EQ(program.setup().setupFileName, "SETUP2.CFG");
  // Single fields are compared because the saved setup still carries the default file name, while
  // the program now holds the typed one.
  EXPECT_EQ(program.setup().elementRate, saved.elementRate);
  EXPECT_EQ(program.setup().inputFileName, "LESSON 4.TXT");
}

TEST_F(LoadMenu, MenuKeysAreUpperCasedAndOthersOnlyRedraw) {
  // x, S, F1 and a digit redraw; d shows the setup; v the directory.
  platform.type("xS");
  platform.key(console::scanKey(console::scan::kF1));
  platform.type("5d v ");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  expectLoadMenu("DITDAH1.CFG");
  EXPECT_EQ(program.setup(), practice::defaultSetup());
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(LoadMenu, KeyCChangesTheNameInUpperCase) {
  platform.type("c");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  EXPECT_EQ(row(4), rowWith(20, "The current setup file name is DITDAH1.CFG"));
  EXPECT_EQ(row(7), rowWith(20, "Enter the name of the setup file: ?"));
  EXPECT_EQ(machine.cursorRow(), 7);
  // The question takes 35 characters from column 20, columns 20 to 54, and one blank follows it,
  // so typing starts at column 56.
  EXPECT_EQ(machine.cursorColumn(), 56);

  // The cases run in this order on one program: the first two must leave the default name in
  // place, so the name that replaces it comes last. The check after the loop relies on it too.
  const std::pair<const char*, const char*> names[] = {
      {"x\r", "DITDAH1.CFG"}, {"\r", "DITDAH1.CFG"}, {"my setups/ssb.cfg\r", "MY SETUPS/SSB.CFG"}};
  for (const auto& [keys, stored] : names) {
    platform.type("C");
    platform.type(keys);
    platform.type("\x1b");
    program.LOADMENU();
    EXPECT_EQ(program.setup().setupFileName, stored) << keys;
  }
  // Enter ends the name, the blank dismisses the notice and Esc leaves the menu.
  platform.type("CA\"B.CFG\r \x1b");  // refused, with a notice, and the old name stays
  program.LOADMENU();
  EXPECT_EQ(program.setup().setupFileName, "MY SETUPS/SSB.CFG");
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(LoadMenu, DAndVShowTheirScreensAndComeBackToTheMenu) {
  platform.type("D");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  EXPECT_EQ(row(2), rowWith(32, "Current settings:"));
  // A call starts at the menu again, so D and the key that dismisses it are typed anew before v
  // can be reached.
  platform.type("Dxv");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  EXPECT_EQ(row(25), rowWith(27, "Press any key to continue."));
  platform.type("Dxvx");
  EXPECT_TRUE(runUntilItWaits([&] { program.LOADMENU(); }));
  expectLoadMenu("DITDAH1.CFG");
}
