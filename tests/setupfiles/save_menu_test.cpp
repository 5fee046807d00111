// The setup save screen, and saves that fail.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "setupfiles/setup_fixture.h"

using testing_support::rowWith;

namespace {
class SaveMenu : public SetupFixture {
 protected:
  // The layout is that of the load menu apart from the title and the S line. Empty rows 5 and 16
  // show that the result of an earlier save was cleared away.
  void expectSaveMenu(const std::string& fileName) {
    const std::pair<int, const char*> lines[] = {
        {4, "Setup file specification and saving"},
        {8, "Choices:"},
        {10, "(C) Change the file name"},
        {11, "(D) Display the current setup"},
        {12, "(V) View the current working directory"},
        {13, "(S) Save the current setup to disk"},
    };
    for (const auto& [r, text] : lines) EXPECT_EQ(row(r), rowWith(20, text)) << text;
    EXPECT_EQ(row(6), rowWith(20, "The current setup file name is " + fileName));
    EXPECT_EQ(row(15), rowWith(18, "(Esc) Exit this menu"));
    EXPECT_EQ(at(17, 24, 20), "Enter your choice:  ");
    EXPECT_EQ(machine.cursorColumn(), 44);
    for (int r : {1, 2, 3, 5, 7, 9, 14, 16, 18, 25}) EXPECT_EQ(row(r), "") << "row " << r;
  }
};

// Files larger than `bytes` cannot be written while it lives: a full disk, for one process.
class FileSizeLimit {
 public:
  // A write past the limit raises SIGXFSZ, which by default ends the process. Ignoring the signal
  // before the limit is lowered makes the write fail with an error that the program can report.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Just the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the signal handling does, so the low limit is never in force with
  // the old handling. It holds for the whole process, which is why the tests keep the object in a
  // small block.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};
}  // namespace

TEST_F(SaveMenu, SavesTheDefaultsAsThe210ByteFile) {
  platform.type("s");
  EXPECT_TRUE(runUntilItWaits([&] { program.SAVEMENU(); }));
  EXPECT_EQ(row(5), rowWith(27, "Done saving DITDAH1.CFG"));
  EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
  for (int r : {1, 4, 6, 10, 15, 17}) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(readFile("DITDAH1.CFG"), defaultFile());
  // The size is checked as a bare number because defaultFile comes from the same function that
  // produces the saved text.
  EXPECT_EQ(readFile("DITDAH1.CFG").size(), 210u);
  // A single name in the directory shows that the save left no temporary file behind.
  EXPECT_EQ(directoryNames(), (std::set<std::string>{"DITDAH1.CFG"}));
}

TEST_F(SaveMenu, EscAfterTheSaveLeavesAndAnyOtherKeyShowsTheMenu) {
  platform.type("S\x1b");
  program.SAVEMENU();
  EXPECT_EQ(platform.keysLeft(), 0u);
  platform.type("S\r");
  EXPECT_TRUE(runUntilItWaits([&] { program.SAVEMENU(); }));
  expectSaveMenu("DITDAH1.CFG");
  // L does nothing here; Enter at the menu leaves.
  platform.type("Sxl\r");
  program.SAVEMENU();
  EXPECT_EQ(platform.keysLeft(), 0u);
  expectSaveMenu("DITDAH1.CFG");
}

TEST_F(SaveMenu, SavingTwiceKeepsOneFileWithTheNewerSetupAndItsPermissions) {
  // The keys give the name, save, dismiss the notice with a blank and leave with Esc.
  platform.type("cmine.cfg\rS \x1b");
  program.SAVEMENU();
  ::chmod(file("MINE.CFG").c_str(), 0600);
  program.setup().elementRate = 35;
  platform.type("S\x1b");
  program.SAVEMENU();
  EXPECT_EQ(readFile("MINE.CFG"), practice::setupFileText(program.setup()));
  // The element rate is item 6 and the foreground item 7, so the new rate stands before the
  // default colour 10.
  EXPECT_NE(readFile("MINE.CFG").find("35,10,"), std::string::npos);
  EXPECT_EQ(directoryNames(), (std::set<std::string>{"MINE.CFG"}));
  struct stat info = {};
  ::stat(file("MINE.CFG").c_str(), &info);
  // Owner-only access was set between the two saves, so a replacement file has to take over the
  // mode of the old one.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SaveMenu, SaveThenLoadGivesBackTheSetupWithOnlyEqualColoursRepaired) {
  practice::Setup& s = program.setup();
  s.elementRate = 18;
  s.pauseRate = 6;
  s.toneFrequency = 4000;
  s.characterSource = practice::Source::Group;
  s.groupSelected[4] = practice::YesNo::Yes;
  s.practiceChars = "EISH5-UF2V34?.";
  s.customChars[3] = "73";
  s.keyboardResponse = practice::YesNo::Yes;
  s.characterLimit = 720;
  s.minuteLimit = 15;
  s.foregroundColor = 3;
  s.backgroundColor = 3;
  // A copy is needed: s refers to the program's own setup, which is reset below so that the values
  // can come back only from the file.
  const practice::Setup saved = s;
  platform.type("S\x1b");
  program.SAVEMENU();
  program.setup() = practice::defaultSetup();
  platform.type("L\x1b");
  program.LOADMENU();
  practice::Setup expected = saved;
  // Equal colours 3 and 3 are saved as they are; the load turns them into the default pair 10 and
  // 0.
  expected.foregroundColor = 10;
  expected.backgroundColor = 0;
  EXPECT_EQ(program.setup(), expected);
}

TEST_F(SaveMenu, FailedSavesReturnToTheMenuAndLeaveTheOldFile) {
  writeFile("KEEP.CFG", "the user's older setup\r\n");
  std::filesystem::create_directory(file("FOLDER.CFG"));
  // Opening a pipe for writing normally waits for a reader, and there is none here, so the save
  // has to refuse it instead of hanging.
  ASSERT_EQ(::mkfifo(file("PIPE.CFG").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"NOWHERE/A.CFG", "Path not found"},
      {"FOLDER.CFG", "Permission denied"},
      {"PIPE.CFG", "Bad file name"},
      {"KEEP.CFG", "Disk full"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    program.setup().setupFileName = name;
    const practice::Setup before = program.setup();
    platform.type("S");
    {
      // KEEP.CFG holds 24 bytes and a setup of this size more than 200, so a limit of 100 stops
      // the new file partway.
      FileSizeLimit full(100);  // the old file is smaller, the new one larger
      EXPECT_TRUE(runUntilItWaits([&] { program.SAVEMENU(); }));
    }
    EXPECT_EQ(row(10), rowWith(10, message));
    EXPECT_EQ(row(16), rowWith(27, "Press any key to continue."));
    EXPECT_EQ(program.setup(), before);
    EXPECT_FALSE(machine.files().isOpen(1));

    platform.type("S\x1b");  // even Esc at the notice goes back to the save menu
    {
      FileSizeLimit full(100);
      EXPECT_TRUE(runUntilItWaits([&] { program.SAVEMENU(); }));
    }
    expectSaveMenu(name);
  }
  EXPECT_EQ(readFile("KEEP.CFG"), "the user's older setup\r\n");
  // The list is the same as before the saves, so no partly written file remains under another
  // name.
  EXPECT_EQ(directoryNames(), (std::set<std::string>{"KEEP.CFG", "FOLDER.CFG", "PIPE.CFG"}));
  EXPECT_TRUE(std::filesystem::is_empty(file("FOLDER.CFG")));
}

TEST(AtomicOutput, AWriteThatFailedNeverReplacesTheOldFileAtClose) {
  console::ScriptedPlatform platform;
  console::Files files(platform.workingDirectory());
  const auto path = platform.workingDirectory() / "BIG.CFG";
  // The stream is a temporary that closes at the end of the statement, so the old bytes are on
  // disk before the file is opened for output.
  std::ofstream(path, std::ios::binary) << "old";
  files.open("BIG.CFG", 1, console::Access::AtomicOutput);
  {
    FileSizeLimit full(1000);
    // Large enough that the write itself flushes and fails, before any close.
    EXPECT_THROW(files.write(1, std::string(200000, 'x')), console::DeviceError);
  }
  // The limit is gone by now, so closing could succeed in full. It must still remember the failed
  // write and drop the new bytes.
  files.close(1);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform.workingDirectory()), {}), 1);
}
