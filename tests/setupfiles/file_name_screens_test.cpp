// The text input and output file name screens and the directory view.
#include <filesystem>

#include "setupfiles/setup_fixture.h"

using testing_support::rowWith;

namespace {
// Checks shared by the input name tests. The tests script keys on `platform`, call a method of
// `program` directly, then look at the setup and at what is left on the screen.
class FileNameScreens : public SetupFixture {
 protected:
  // `name` is the name held when the screen was drawn, not the one just entered. Row 9 is compared
  // over the prompt's 41 characters only, trailing space included, so it holds whether or not an
  // answer has been typed from column 56 on.
  void expectInputScreen(const std::string& name) {
    EXPECT_EQ(row(4), rowWith(15, "The current text input file name is " + name));
    EXPECT_EQ(row(6), rowWith(15, "Enter 'V' to view the working directory."));
    EXPECT_EQ(at(9, 15, 41), "Enter the name of the text input file: ? ");
  }
};
}  // namespace

TEST_F(FileNameScreens, InputNameIsStoredInUpperCaseAndMakesTheFileTheSource) {
  // Starts from a source other than File, so that the change is visible.
  program.setup().characterSource = practice::Source::Group;
  platform.type("my text.txt\r");
  program.ASKINPUTFILE();
  EXPECT_EQ(program.setup().inputFileName, "MY TEXT.TXT");
  EXPECT_EQ(program.setup().characterSource, practice::Source::File);
  // The screen was drawn before the answer was stored, so it still shows the old name.
  expectInputScreen("QSO-1.TXT");
  EXPECT_EQ(row(9), rowWith(15, "Enter the name of the text input file: ? my text.txt"));
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(FileNameScreens, ShortEmptyOrUnstorableAnswersKeepTheOldName) {
  struct Case {
    const char* keys;
    bool notice;  // a refused name is explained before the screen returns
  };
  // One character is too short, and " q " counts as one because the blanks around it are dropped.
  // The quote is refused with a notice; setup files keep names between double quotes.
  const Case cases[] = {
      {"\r", false}, {"x\r", false}, {"   \r", false}, {"A\"B.TXT\r", true}, {" q \r", false}};
  for (const auto& c : cases) {
    // Set again for each case, because the call before left it at File; even a refused name
    // selects the file as source.
    program.setup().characterSource = practice::Source::Random;
    platform.type(c.keys);
    // The notice takes a key of its own; the script must supply it or it runs out there.
    if (c.notice) platform.type(" ");
    program.ASKINPUTFILE();
    EXPECT_EQ(program.setup().inputFileName, "QSO-1.TXT") << c.keys;
    EXPECT_EQ(program.setup().characterSource, practice::Source::File) << c.keys;
    if (c.notice) {
      EXPECT_EQ(row(10), rowWith(10, "Bad file name")) << c.keys;
      EXPECT_EQ(row(11), rowWith(10, "while naming the input text file A\"B.TXT")) << c.keys;
      EXPECT_EQ(row(16), rowWith(27, "Press any key to continue.")) << c.keys;
    }
    EXPECT_EQ(platform.keysLeft(), 0u) << c.keys;
  }
}

TEST_F(FileNameScreens, AnswerVShowsTheDirectoryThenAsksAgain) {
  writeFile("LESSON.TXT", "CQ");
  program.setup().inputFileName = "OLD.TXT";
  platform.type("v\r");
  platform.type(" ");  // leaves the directory view
  // The script holds no answer for the second prompt, so running out of keys proves that the
  // question came back and leaves that screen to be checked.
  try {
    program.ASKINPUTFILE();
    FAIL() << "the name screen should ask again";
  } catch (const console::ScriptExhausted&) {
  }
  expectInputScreen("OLD.TXT");
  EXPECT_EQ(row(9), rowWith(15, "Enter the name of the text input file: ?"));
  EXPECT_EQ(program.setup().inputFileName, "OLD.TXT");
  platform.type("lesson.txt\r");
  program.ASKINPUTFILE();
  EXPECT_EQ(program.setup().inputFileName, "LESSON.TXT");
}

TEST_F(FileNameScreens, OutputKeySwitchesOffWithoutAScreenAndOnWithTheNameScreen) {
  program.setup().fileOutput = practice::YesNo::Yes;
  program.setup().outputFileName = "KEEP.TXT";
  machine.moveCursor(1, 1);
  machine.print("caller's screen");
  // No keys are scripted here: a prompt would end the test with an exhausted script.
  program.ASKOUTPUTFILE();
  EXPECT_EQ(program.setup().fileOutput, practice::YesNo::No);
  EXPECT_EQ(row(1), "caller's screen");

  // Enter alone keeps the name yet still switches the output on.
  platform.type("\r");
  program.ASKOUTPUTFILE();
  EXPECT_EQ(program.setup().fileOutput, practice::YesNo::Yes);
  EXPECT_EQ(program.setup().outputFileName, "KEEP.TXT");
  EXPECT_EQ(row(4), rowWith(15, "The current text output file name is KEEP.TXT"));
  EXPECT_EQ(row(6), rowWith(15, "Enter 'V' to view the working directory."));
  EXPECT_EQ(row(9), rowWith(15, "Enter the name of the text output file: ?"));

  program.setup().fileOutput = practice::YesNo::No;
  platform.type("V\r copy.txt\r");  // the directory, a key, then the name screen again
  program.ASKOUTPUTFILE();
  EXPECT_EQ(program.setup().outputFileName, "COPY.TXT");
  EXPECT_EQ(program.setup().fileOutput, practice::YesNo::Yes);
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(FileNameScreens, DirectoryViewListsEveryEntryAndWaitsAtTheBottomRow) {
  namespace fs = std::filesystem;
  writeFile("DITDAH1.CFG", "x");
  writeFile("QSO-1.TXT", "x");
  writeFile("a practice text from the club.txt", "x");
  writeFile(std::string("BEL\aL.TXT"), "x");
  fs::create_directory(file("LESSONS"));
  // Text on a row the short listing does not reach, to show that the view clears the screen first.
  machine.moveCursor(10, 10);
  machine.print("the caller's screen");
  platform.type("q");
  program.VIEWDIRECTORY();
  EXPECT_EQ(platform.keysLeft(), 0u);

  EXPECT_EQ(row(1), fs::absolute(machine.workingDirectory()).lexically_normal().string());
  // Sorted by name; the control character stays one cell (the terminal draws it visibly);
  // the long name keeps every character and takes two cells.
  EXPECT_EQ(row(2), std::string("BEL\aL   .TXT      DITDAH1 .CFG      LESSONS .   <DIR> QSO-1   .TXT"));
  EXPECT_EQ(row(3), "a practice text from the club.txt");
  const std::string free = row(4);
  // The figure depends on the disk, so only the 11-character ending is compared; the length check
  // keeps the subtraction from wrapping below zero.
  ASSERT_GE(free.size(), 12u);
  EXPECT_EQ(free.substr(free.size() - 11), " Bytes free");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(25), rowWith(27, "Press any key to continue."));
  EXPECT_EQ(machine.cursorRow(), 25);
}

TEST_F(FileNameScreens, ALongDirectoryScrollsAndKeepsTheNoticeOnTheLastRow) {
  // Numbers from 1000 up have four digits each, so name order is number order. At four cells a row
  // the 120 files fill 30 rows; seven rows scrolled away take F1000 to F1027 with them.
  for (int i = 0; i < 120; ++i) writeFile("F" + std::to_string(1000 + i) + ".TXT", "");
  platform.type(" ");
  program.VIEWDIRECTORY();
  // 33 lines on 25 rows: eight scrolled away (the path and seven of cells).
  EXPECT_EQ(row(1).substr(0, 18), "F1028   .TXT      ");
  EXPECT_NE(row(24).find("Bytes free"), std::string::npos);
  EXPECT_EQ(row(25), rowWith(27, "Press any key to continue."));
}
