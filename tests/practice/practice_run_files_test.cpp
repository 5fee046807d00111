// Practice runs with files: the input text file, the output text file and the printer, the
// failures that end a run, and the runs that have nothing to send.
#include <filesystem>
#include <functional>

#include "practice/run_fixture.h"

using testing_support::rowWith;

namespace {

class PracticeRunFilesTest : public RunFixture {
 protected:
  void fromFile(const std::string& bytes) {
    writeFile("QSO-1.TXT", bytes);
    program.setup().characterSource = practice::Source::File;
  }
  // The run was abandoned with `message`, the user pressed a key, and nothing was left behind.
  void expectAbandoned(const std::string& message, const practice::SourceWord& source) {
    EXPECT_EQ(row(10), rowWith(10, message));
    EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
    EXPECT_EQ(program.setup().characterSource, source);
    EXPECT_EQ(program.runState().repeatsLeft, 0);
    EXPECT_FALSE(machine.files().isOpen(1));
    EXPECT_FALSE(machine.files().isOpen(2));
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
};

TEST_F(PracticeRunFilesTest, FileBytesAreSentAsUpperCaseSevenBitCharacters) {
  const std::string input = "cq\r\n d\n\xe5\x8d";  // e and CR with the top bit set
  fromFile(input);
  program.setup().fileOutput = practice::YesNo::Yes;
  platform.type(" ", 100);
  practise();
  EXPECT_EQ(row(2), rowWith(19, "Characters are being read from QSO-1.TXT"));
  EXPECT_EQ(row(3), rowWith(19, "Characters are being sent to   DITDAH1.TXT"));
  EXPECT_EQ(window(), "CQ DE");
  EXPECT_EQ(sounded(), "CQ DE");
  EXPECT_EQ(readFile("DITDAH1.TXT"), "CQ DE");
  EXPECT_EQ(readFile("QSO-1.TXT"), input);
  EXPECT_TRUE(backToBack());
  EXPECT_EQ(platform.keysLeft(), 0u);
}

// UTF-8 sequences are one character each, sent as their look-alike or not at all; bytes outside
// a valid sequence keep the 7-bit fold, so 8-bit files read as before.
TEST_F(PracticeRunFilesTest, UnicodeTextIsSentAsItsLookAlikesAndOtherBytesKeepTheFold) {
  const struct {
    const char* what;
    std::string bytes;
    std::string sent;
  } cases[] = {
      {"accents, curly quotes, en dash", "CAF\u00c9 DON\u2019T \u2013 \u201cOK\u201d", "CAFE DONT - OK"},
      {"German and single low quotes", "\u201eGUT\u201c \u201aSO\u2018 \u201dJA\u201d", "GUT SO JA"},
      {"lower case, em dash, ellipsis", "na\u00efve\u2014caf\u00e9\u2026", "NAIVE-CAFE."},
      {"sharp s and ligatures", "STRA\u00dfE \u00c6 \u0153 \ufb01", "STRASSE AE OE FI"},
      {"no look-alike: euro, omega, emoji", "5\u20ac \u03a9 \U0001F642 = ?", "5   = ?"},
      {"other letters and signs", "\u0141\u00f8\u00df \u00bd \u00a9 \u00d7", "LOSS   X"},
      {"byte order mark and no-break space", "\ufeffA\u00a0B", "A B"},
      {"lone lead and continuation bytes", "\xc1 \x80\xe5", "A E"},
      {"overlong, surrogate and too-large forms", "\xc0\x81\xed\xa0\x80\xf4\x90\x80\x80", "M T"},
      {"sequence broken by ASCII", "\303A\342\202B", "CABB"},
      {"sequence cut by the end of the file", "E\xe2\x80", "EB"},
  };
  for (const auto& c : cases) {
    fromFile(c.bytes);
    program.setup().fileOutput = practice::YesNo::Yes;
    platform.type(" ", platform.now() + 1000);
    practise();
    EXPECT_EQ(readFile("DITDAH1.TXT"), c.sent) << c.what;
    EXPECT_EQ(sounded(), c.sent) << c.what;
    platform.tones.segments.clear();
  }
}

// Written through: while the run waits for an answer, every character sent so far is already
// in the output text file, so a crash or a closed window would lose none of them.
TEST_F(PracticeRunFilesTest, TheOutputFileHoldsEachCharacterBeforeTheNextIsTaken) {
  fromFile("CQ DE");
  program.setup().fileOutput = practice::YesNo::Yes;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().speakerOutput = practice::YesNo::No;
  typeSpaced({"C", "Q"});
  EXPECT_THROW(practise(), console::ScriptExhausted);  // waiting for the answer to D
  EXPECT_EQ(readFile("DITDAH1.TXT"), "CQ D");
}

TEST_F(PracticeRunFilesTest, AnEmptyInputFileEndsTheRunAtOnce) {
  writeFile("QSO-1.TXT", "");
  writeFile("DITDAH1.TXT", "last run's text");
  program.setup().characterSource = practice::Source::File;
  program.setup().fileOutput = practice::YesNo::Yes;
  platform.type(" ", platform.now() + 100);
  practise();
  EXPECT_EQ(window(), "");
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_TRUE(tones().empty());
  EXPECT_EQ(readFile("QSO-1.TXT"), "");
  EXPECT_EQ(readFile("DITDAH1.TXT"), "");  // emptied even by a run that sent nothing
}

// A mistyped name must not leave an empty file behind, nor empty last run's output.
TEST_F(PracticeRunFilesTest, AMissingInputFileIsRefusedAndNothingIsCreated) {
  writeFile("QSO-1.TXT", "CQ");
  writeFile("DITDAH1.TXT", "last run's text");
  program.setup().characterSource = practice::Source::File;
  program.setup().inputFileName = "QS0-1.TXT";
  program.setup().fileOutput = practice::YesNo::Yes;
  const practice::Setup before = program.setup();
  platform.type(" ");
  practise();
  expectAbandoned("File not found", practice::Source::File);
  EXPECT_EQ(row(11), rowWith(10, "while reading the input text file QS0-1.TXT"));
  EXPECT_FALSE(std::filesystem::exists(file("QS0-1.TXT")));
  EXPECT_EQ(readFile("DITDAH1.TXT"), "last run's text");
  EXPECT_EQ(program.setup(), before);
  EXPECT_TRUE(tones().empty());
}

TEST_F(PracticeRunFilesTest, OutputFileThatIsTheInputFileIsRefusedBeforeItIsEmptied) {
  writeFile("IN.TXT", "CQ CQ");
  std::filesystem::create_symlink("IN.TXT", file("LINK.TXT"));
  for (const char* output : {"in.txt", "LINK.TXT"}) {
    program.setup().characterSource = practice::Source::File;
    program.setup().inputFileName = "IN.TXT";
    program.setup().outputFileName = output;
    program.setup().fileOutput = practice::YesNo::Yes;
    platform.type(" ");
    practise();
    expectAbandoned("The output text file is the input text file; choose another name.",
                    practice::Source::File);
    EXPECT_EQ(readFile("IN.TXT"), "CQ CQ") << output;
    EXPECT_TRUE(tones().empty());
  }
}

// The keyboard source is paced by the person typing even with the speaker off; a run paced by
// nothing has its text on the disk while "Practice is over" waits for its key.
TEST_F(PracticeRunFilesTest, TypedCharactersAndUnpacedRunsReachTheOutputFileInTime) {
  program.setup().characterSource = practice::Source::Keyboard;
  program.setup().fileOutput = practice::YesNo::Yes;
  program.setup().speakerOutput = practice::YesNo::No;
  typeSpaced({"c", "q", "d"});
  EXPECT_THROW(practise(), console::ScriptExhausted);  // waiting for the fourth key
  EXPECT_EQ(readFile("DITDAH1.TXT"), "CQD");

  machine.files().closeAll();
  program.SETDEFAULTS();
  program.setup().characterSource = practice::Source::Random;
  program.setup().fileOutput = practice::YesNo::Yes;
  program.setup().speakerOutput = practice::YesNo::No;
  program.setup().characterLimit = 7;
  EXPECT_THROW(practise(), console::ScriptExhausted);  // at "Practice is over"
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_EQ(readFile("DITDAH1.TXT").size(), 7u);
}

// The spool is never a text file of the run that prints to it, by whatever name it is reached;
// it is refused before the output file is emptied or a character is read.
TEST_F(PracticeRunFilesTest, ThePrinterSpoolIsNeverTheInputNorTheOutputFile) {
  const std::string printout = "last run's printout\r\n";
  const std::string inputIsSpool = "The input text file is the printer file LPT1.PRN; choose another.";
  const std::string outputIsSpool = "The output text file is the printer file LPT1.PRN; choose another.";
  struct Case {
    const char* what;
    const char* spool;   // the spool's name on disk, empty: none yet
    const char* input;   // empty: random groups
    const char* output;  // empty: no output file
    std::string message;
  };
  const Case cases[] = {
      {"input by its name", "LPT1.PRN", "LPT1.PRN", "", inputIsSpool},
      {"input in another case", "lpt1.prn", "Lpt1.PRN", "", inputIsSpool},
      {"input through a symlink", "LPT1.PRN", "LINK.TXT", "", inputIsSpool},
      {"input through a hard link", "LPT1.PRN", "HARD.TXT", "", inputIsSpool},
      {"output by its name", "LPT1.PRN", "", "LPT1.PRN", outputIsSpool},
      {"output through a symlink", "LPT1.PRN", "", "LINK.TXT", outputIsSpool},
      {"output before any spool exists", "", "", "lpt1.prn", outputIsSpool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    namespace fs = std::filesystem;
    for (const char* name : {"LPT1.PRN", "lpt1.prn", "LINK.TXT", "HARD.TXT"}) fs::remove(file(name));
    if (*c.spool != 0) {
      writeFile(c.spool, printout);
      fs::create_symlink(c.spool, file("LINK.TXT"));
      fs::create_hard_link(file(c.spool), file("HARD.TXT"));
    }
    program.SETDEFAULTS();
    program.setup().printerOutput = practice::YesNo::Yes;
    if (*c.input != 0) {
      program.setup().characterSource = practice::Source::File;
      program.setup().inputFileName = c.input;
    }
    if (*c.output != 0) {
      program.setup().fileOutput = practice::YesNo::Yes;
      program.setup().outputFileName = c.output;
    }
    const practice::SourceWord source = program.setup().characterSource;
    platform.type(" ");
    practise();
    expectAbandoned(c.message, source);
    EXPECT_EQ(readFile(*c.spool != 0 ? c.spool : "LPT1.PRN"), *c.spool != 0 ? printout : "");
    EXPECT_TRUE(tones().empty());
  }
}

// A user prints LPT1.PRN and deletes it between runs: the next run makes a new one.
TEST_F(PracticeRunFilesTest, EachRunPrintsToTheSpoolAsItIsNamedThen) {
  program.setup().printerOutput = practice::YesNo::Yes;
  program.setup().characterLimit = 3;
  for (int run = 0; run < 2; ++run) {
    platform.type(" ", platform.now() + 1000);
    practise();
    const std::string spool = readFile("LPT1.PRN");
    EXPECT_EQ(spool.size(), std::string("       ABC\r\n").size()) << spool;
    std::filesystem::remove(file("LPT1.PRN"));
  }
}

TEST_F(PracticeRunFilesTest, FileAndPrinterFailuresEndTheRunWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"input is a directory",
       [this] {
         std::filesystem::create_directory(file("QSO-1.TXT"));
         program.setup().characterSource = practice::Source::File;
       },
       "Permission denied", "while reading the input text file QSO-1.TXT"},
      {"output is a directory",
       [this] {
         std::filesystem::create_directory(file("OUT"));
         program.setup().outputFileName = "OUT";
         program.setup().fileOutput = practice::YesNo::Yes;
       },
       "Permission denied", "while writing the output text file OUT"},
      {"output disk full, unpaced",
       [this] {
         program.setup().outputFileName = "/dev/full";
         program.setup().fileOutput = practice::YesNo::Yes;
         program.setup().speakerOutput = practice::YesNo::No;
         program.setup().characterLimit = 72;  // the full disk shows as the run ends, before its end lines
       },
       "Disk full", "while writing the output text file /dev/full"},
      {"output disk full, paced by the speaker",
       [this] {
         program.setup().outputFileName = "/dev/full";
         program.setup().fileOutput = practice::YesNo::Yes;
         program.setup().speakerOutput = practice::YesNo::Yes;
       },
       "Disk full", "while writing the output text file /dev/full"},
      {"printer disk full",
       [this] {
         std::filesystem::create_symlink("/dev/full", file("LPT1.PRN"));
         program.setup().printerOutput = practice::YesNo::Yes;
       },
       "Disk full", "while printing to LPT1.PRN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh run each time, in the same working directory.
    program.SETDEFAULTS();
    platform.tones.segments.clear();
    c.arrange();
    const practice::SourceWord source = program.setup().characterSource;
    platform.type(" ", platform.now() + 2000);
    practise();
    expectAbandoned(c.message, source);
    EXPECT_EQ(row(11), rowWith(10, c.detail));
    std::error_code ec;
    std::filesystem::remove_all(file("QSO-1.TXT"), ec);
    std::filesystem::remove_all(file("LPT1.PRN"), ec);
  }
}

TEST_F(PracticeRunFilesTest, IllegalToneDurationsEndTheRunInsteadOfHanging) {
  struct Case {
    int element, pause, pitch;
  };
  const Case cases[] = {{0, 15, 700}, {22, 0, 700}, {-5, 15, 700}, {22, -1, 700}, {22, 15, 20}};
  for (const auto& c : cases) {
    program.SETDEFAULTS();
    program.setup().elementRate = c.element;
    program.setup().pauseRate = c.pause;
    program.setup().toneFrequency = c.pitch;
    platform.type(" ", platform.now() + 100);
    practise();
    expectAbandoned("Illegal function call", practice::Source::Random);
  }
}

TEST_F(PracticeRunFilesTest, AFailureDuringTheRepetitionsRestoresTheSource) {
  fromFile("A");
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().speakerOutput = practice::YesNo::No;
  program.setup().elementRate = 0;  // only Tab sounds anything, and that fails
  typeSpaced({"x", "\t", " "});
  practise();
  expectAbandoned("Illegal function call", practice::Source::File);
}

TEST_F(PracticeRunFilesTest, GroupsWithOneDistinctCharacterSendIt) {
  program.setup().characterSource = practice::Source::Group;
  program.setup().practiceChars = "K K";
  program.setup().characterLimit = 12;
  platform.type(" ", 1000);
  practise();
  EXPECT_EQ(row(9), "    KKKKK KKKKK");
  EXPECT_EQ(sounded(), "KKKKK KKKKK ");
}

TEST_F(PracticeRunFilesTest, GroupsWithNothingToDrawEndTheRunWithAMessage) {
  for (const char* chars : {"", "   "}) {
    program.setup().characterSource = practice::Source::Group;
    program.setup().practiceChars = chars;
    program.setup().printerOutput = practice::YesNo::Yes;
    platform.type(" ");
    practise();
    EXPECT_EQ(row(9), "The selected groups hold no characters to send.");
    EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(platform.keysLeft(), 0u);
  }
}

TEST_F(PracticeRunFilesTest, AnUndefinedSourceStopsTheProgram) {
  for (const char* source : {"AGAIN", "XYZ", "random"}) {
    program.setup().characterSource = practice::SourceWord::fromText(source);
    program.setup().fileOutput = practice::YesNo::Yes;
    try {
      practise();
      ADD_FAILURE() << source << " did not stop the program";
    } catch (const console::ProgramExit& exit) {
      EXPECT_NE(exit.status, 0);
    }
    EXPECT_EQ(row(10), rowWith(10, "MORSELOOP MALFUNCTION: UNDEFINED SOURCE.")) << source;
    for (int r : {1, 2, 5, 9, 24}) EXPECT_EQ(row(r), "") << source;
    EXPECT_FALSE(machine.files().isOpen(2));
    EXPECT_TRUE(tones().empty());
  }
}

}  // namespace
