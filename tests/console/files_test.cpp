/*
 * Exercises Files on a real folder: opening by number, reading and writing bytes, closing, and the
 * messages of failures. The tests prepare files directly through the standard library, act through
 * Files, then look at the disk again without it, so that an error in Files cannot hide itself.
 * Failures arrive as DeviceError exceptions, which the fixture turns into strings to compare. The
 * longest test covers finding paths whose case differs from what was typed, and needs a file
 * system that tells case apart.
 */
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "console/device_error.h"
#include "console/scripted_platform.h"

using console::Access;
using console::DeviceError;
using console::Files;

namespace {
class FilesTest : public ::testing::Test {
 protected:
  console::ScriptedPlatform platform;
  // Must stay below platform: members are built in the order of declaration, and this one asks
  // platform for its folder.
  Files files{platform.workingDirectory()};
  std::filesystem::path path(const std::string& name) { return platform.workingDirectory() / name; }
  // A file that cannot be opened reads as "", so a missing file and an empty one look the same
  // here.
  std::string contents(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void make(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next step.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // Catches DeviceError alone; another exception type escapes and fails the test.
  std::string messageOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const DeviceError& error) {
      return error.message();
    }
    return "no error";
  }
};
}  // namespace

TEST_F(FilesTest, ReadOnlyBytesReadToTheEndAndCreateAMissingFile) {
  make("IN.TXT", "cq\r\n");
  files.open("IN.TXT", 1, Access::ReadOnlyBytes);
  std::string read;
  while (!files.atEnd(1)) read += static_cast<char>(files.getByte(1));
  EXPECT_EQ(read, "cq\r\n");
  // Reading past the end throws instead of returning a marker byte, so callers have to ask atEnd
  // first.
  EXPECT_EQ(messageOf([&] { files.getByte(1); }), "Input past end of file");
  files.close(1);

  files.open("NEW.TXT", 2, Access::ReadOnlyBytes);
  EXPECT_TRUE(files.atEnd(2));
  files.closeAll();
  // Opening for reading was enough to create the file.
  EXPECT_TRUE(std::filesystem::exists(path("NEW.TXT")));
}

TEST_F(FilesTest, ReplacedFilesAreEmptiedInPlaceKeepingPermissionsAndLinks) {
  make("OUT.TXT", "old contents");
  ::chmod(path("OUT.TXT").c_str(), 0640);
  // The link's target is relative, so it is looked up from the link's own folder.
  std::filesystem::create_symlink("OUT.TXT", path("LINK.TXT"));
  files.open("LINK.TXT", 2, Access::Replaced);
  files.putByte(2, 'C');
  files.putByte(2, 'Q');
  files.close(2);
  EXPECT_TRUE(std::filesystem::is_symlink(path("LINK.TXT")));
  // Exactly two bytes: without emptying the file first, the rest of "old contents" would follow
  // them.
  EXPECT_EQ(contents("OUT.TXT"), "CQ");
  struct stat info = {};
  ::stat(path("OUT.TXT").c_str(), &info);
  // The mask removes the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, AtomicOutputLeavesTheOldFileUntilTheNewOneIsComplete) {
  make("SETUP.CFG", "old");
  files.open("SETUP.CFG", 1, Access::AtomicOutput);
  files.write(1, "new");
  // The write has been accepted, but until the close a reader of this name still gets the old
  // bytes.
  EXPECT_EQ(contents("SETUP.CFG"), "old");
  files.close(1);
  EXPECT_EQ(contents("SETUP.CFG"), "new");
  // Abandoned (the program unwinds before the close): the old file stays, no temporary remains.
  {
    // A separate object in its own block, so that its destructor runs with the file still open.
    Files other(platform.workingDirectory());
    other.open("SETUP.CFG", 1, Access::AtomicOutput);
    other.write(1, "half");
  }
  EXPECT_EQ(contents("SETUP.CFG"), "new");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(platform.workingDirectory())) {
    ++entries;
  }
  // The directory iterator returns hidden names too, so a leftover temporary of any name would
  // make this 2.
  EXPECT_EQ(entries, 1u);
}

TEST_F(FilesTest, FailuresCarryTheUsersMessage) {
  std::filesystem::create_directory(path("DIR"));
  std::ofstream(path("RO.CFG")) << "x";
  ::chmod(path("RO.CFG").c_str(), 0444);
  ::mkfifo(path("FIFO").c_str(), 0600);
  struct Case {
    std::string name;
    Access access;
    std::string message;
  };
  // A missing file and a missing folder on the way to it get different messages. The 300-character
  // name is over the usual Linux limit of 255 bytes. Nobody writes to the FIFO, so an open that
  // waited for a writer would hang the test.
  std::vector<Case> cases = {
      {"MISSING.CFG", Access::Input, "File not found"},
      {"NODIR/X.CFG", Access::Input, "Path not found"},
      {"NODIR/X.CFG", Access::AtomicOutput, "Path not found"},
      {"", Access::Input, "Bad file name"},
      {"DIR", Access::Input, "Permission denied"},
      {"FIFO", Access::Input, "Bad file name"},
      {"DIR", Access::Replaced, "Permission denied"},
      {"DIR", Access::AtomicOutput, "Permission denied"},
      {std::string(300, 'N'), Access::Input, "Bad file name"},
  };
  // Root may write despite the 0444 mode, so this case only holds for other users.
  if (::geteuid() != 0) cases.push_back({"RO.CFG", Access::Replaced, "Permission denied"});
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf([&] { files.open(c.name, 1, c.access); }), c.message) << c.name;
    // A failed open must leave number 1 free, or the next row would get "File already open"
    // instead of its own message.
    EXPECT_FALSE(files.isOpen(1));
  }
}

TEST_F(FilesTest, AFullDiskIsReportedAtTheLatestOnClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // On Linux, writes to /dev/full fail as if no space were left.
  Files root("/dev");
  root.open("full", 2, Access::Replaced);
  // Not wrapped in messageOf: five bytes are expected to be accepted here, with the failure
  // showing up at the close.
  root.write(2, "CQ CQ");
  EXPECT_EQ(messageOf([&] { root.close(2); }), "Disk full");
  // The number is released even though close threw.
  EXPECT_FALSE(root.isOpen(2));
}

// Every component is matched: the exact name, else the first case twin in byte order; what is
// created goes into the folders that exist, under the case-matched or the typed name.
TEST_F(FilesTest, EveryComponentOfAPathIsFoundWhateverItsCase) {
  namespace fs = std::filesystem;
  const fs::path home = platform.workingDirectory() / "home user";
  fs::create_directories(home / "morse" / "texts");
  fs::create_directories(home / "Morse Setups");
  // Three spellings of one folder with different contents, so the text that is read tells which
  // was chosen. Capitals come before small letters in byte order: "TWINS", "Twins", "twins".
  fs::create_directories(home / "TWINS");
  fs::create_directories(home / "twins");
  fs::create_directories(home / "Twins");
  make("home user/morse/texts/cq.txt", "cq");
  make("home user/Morse Setups/Mine.cfg", "mine");
  make("home user/TWINS/A.TXT", "upper");
  make("home user/Twins/a.txt", "mixed");
  make("home user/twins/a.txt", "lower");
  make("home user/twins/A.txt", "lower, mixed");
  // Case twins of a folder, each holding what the other lacks.
  fs::create_directories(home / "Case");
  // Only this twin has a "new" folder, which decides where the new file goes further down.
  fs::create_directories(home / "case" / "new");
  make("home user/Case/first.txt", "first");
  make("home user/case/only.txt", "only");
  const std::string absolute = home.string() + "/MORSE/TEXTS/CQ.TXT";
  struct Case {
    std::string name;
    std::string read;  // the file's bytes, or the message
  };
  // An early match is not final: for CASE/ONLY.TXT "Case" comes first but lacks the file, so the
  // search goes on to "case". If only the last part is missing the message is "File not found"; if
  // a folder is missing, "Path not found".
  const Case reads[] = {
      {"HOME USER/MORSE/TEXTS/CQ.TXT", "cq"},
      {"./home user/MORSE/./texts/../TEXTS/cq.txt", "cq"},
      {absolute, "cq"},
      {"HOME USER/MORSE SETUPS/MINE.CFG", "mine"},
      {"HOME USER/TWINS/A.TXT", "upper"},  // exact names win
      {"HOME USER/twins/a.txt", "lower"},
      {"HOME USER/twins/A.TXT", "lower, mixed"},  // "A.txt" < "a.txt"
      {"HOME USER/tWINS/a.TXT", "upper"},         // "TWINS" < "Twins" < "twins", then "A.TXT"
      {"HOME USER/CASE/ONLY.TXT", "only"},        // "Case" holds no such file: "case" does
      {"HOME USER/CASE/FIRST.TXT", "first"},
      {"HOME USER/CASE/NONE.TXT", "File not found"},
      {"HOME USER/MORSE/NOTES/CQ.TXT", "Path not found"},
      {"HOME USER/MORSE/TEXTS/QS0.TXT", "File not found"},
  };
  for (const auto& c : reads) {
    std::string got;
    const std::string message = messageOf([&] {
      files.open(c.name, 1, Access::Input);
      while (!files.atEnd(1)) got += static_cast<char>(files.getByte(1));
      files.close(1);
    });
    // Compares the bytes if the read went through, otherwise the message, so one column serves
    // both kinds of row.
    EXPECT_EQ(message == "no error" ? got : message, c.read) << c.name;
  }
  EXPECT_TRUE(files.sameFile(absolute, "home user/morse/texts/cq.txt"));

  // The first pass creates OUT.TXT and the second finds it there, while MINE.CFG is an existing
  // file matched by case both times.
  for (const Access access : {Access::Replaced, Access::AtomicOutput}) {
    files.open("HOME USER/MORSE/TEXTS/OUT.TXT", 2, access);
    files.write(2, "out");
    files.close(2);
    files.open(home.string() + "/MORSE SETUPS/MINE.CFG", 2, access);
    files.write(2, "saved");
    files.close(2);
  }
  // A new file goes into the first twin whose folders exist.
  files.open("HOME USER/CASE/NEW/OUT.TXT", 2, Access::Replaced);
  files.close(2);
  // The folder was matched without regard to case, but the new file keeps its name as typed.
  EXPECT_TRUE(fs::exists(home / "case" / "new" / "OUT.TXT"));
  EXPECT_FALSE(fs::exists(home / "Case" / "NEW"));
  EXPECT_EQ(contents("home user/morse/texts/OUT.TXT"), "out");
  EXPECT_EQ(contents("home user/Morse Setups/Mine.cfg"), "saved");
  // Had the typed spelling been used for folders, a second "HOME USER" would now stand beside
  // "home user".
  EXPECT_FALSE(fs::exists(platform.workingDirectory() / "HOME USER"));
  EXPECT_FALSE(fs::exists(home / "MORSE"));
  // Missing folders are reported and not created.
  EXPECT_EQ(messageOf([&] { files.open("HOME USER/NOWHERE/OUT.TXT", 2, Access::Replaced); }),
            "Path not found");
}

TEST_F(FilesTest, FileNumbers) {
  files.close(1);  // not open: nothing happens
  files.open("A1", 1, Access::Replaced);
  // It is the number that is taken; the file name is a different one.
  EXPECT_EQ(messageOf([&] { files.open("A2", 1, Access::Replaced); }), "File already open");
  // Number 2 has not been opened in this test.
  EXPECT_EQ(messageOf([&] { files.getByte(2); }), "Bad file number");
}
