// The program's own log: kept only when it is a regular file of this user's own with one name;
// anything else planted in its place is left exactly as it was, and said once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/real/quiet_stderr.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder tree named after the process id and points XDG_STATE_HOME into it, so
// the user's real log is never touched. The log's folder is made beforehand so that a test can
// plant something at logPath() before it constructs a ScreenTimeLog.
class ScreenTimeLogTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ditdah-log-test-" + std::to_string(getpid()));
    fs::create_directories(root_ / "state" / "ditdah");
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    fs::remove_all(root_);
  }
  fs::path logPath() const { return root_ / "state" / "ditdah" / "prog.log"; }
  fs::path victim() const { return root_ / "victim.txt"; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(ScreenTimeLogTest, AnythingButAFileOfOurOwnIsLeftAloneAndSaid) {
  struct Case {
    const char* planted;
    // Returns void because ASSERT_EQ needs that; a failed one leaves only the lambda, not the
    // test.
    std::function<void(const fs::path& log, const fs::path& victim)> plant;
    const char* why;
  };
  // Nobody reads from the FIFO, so a plain blocking open for writing would hang here instead of
  // failing.
  const Case cases[] = {
      {"symlink", [](const fs::path& log, const fs::path& victim) { fs::create_symlink(victim, log); },
       "is a symbolic link"},
      {"FIFO", [](const fs::path& log, const fs::path&) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
       "is not a regular file"},
      {"hard link", [](const fs::path& log, const fs::path& victim) { fs::create_hard_link(victim, log); },
       "has other names (hard links)"},
      {"folder", [](const fs::path& log, const fs::path&) { fs::create_directory(log); },
       "cannot be opened (Is a directory)"},
  };
  const std::string content(std::size_t{70} * 1024, 'v');  // past the length at which a log is cut short
  for (const Case& c : cases) {
    // The victim is written anew for each case, and the temporary stream closes at the end of the
    // statement, so the content is on disk before anything is planted.
    std::ofstream(victim(), std::ios::binary) << content;
    c.plant(logPath(), victim());
    {
      const console::ScreenTimeLog log("prog");
      EXPECT_EQ(log.descriptor(), -1) << c.planted;
      EXPECT_EQ(log.afterEndNote(), "prog: no log kept: " + logPath().string() + " " + c.why) << c.planted;
    }
    // Read after the log is destroyed, so a write or a cut made through either link, even at the
    // end, would show.
    EXPECT_EQ(read(victim()), content) << c.planted;
    // Removes only the planted name: a symbolic link is not followed, and the victim keeps its own
    // name when the hard link goes.
    fs::remove_all(logPath());
  }
}

TEST_F(ScreenTimeLogTest, AnotherUsersFileIsNotWrittenIn) {
  // Root may write to any file whatever its mode, so permission bits alone would not stop the log
  // here; the refusal has to come from the owner.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::ofstream(logPath()) << "someone else's\n";
  ASSERT_EQ(chown(logPath().c_str(), 1, 1), 0);
  const console::ScreenTimeLog log("prog");
  EXPECT_EQ(log.descriptor(), -1);
  EXPECT_EQ(log.afterEndNote(), "prog: no log kept: " + logPath().string() + " belongs to another user");
  EXPECT_EQ(read(logPath()), "someone else's\n");
}

TEST_F(ScreenTimeLogTest, ItsOwnLogIsAppendedAndKeptShort) {
  std::string lines;
  // Stops at the first length above 71,680 bytes: the last line is number 4043 and the text is
  // 71,682 bytes long.
  for (int n = 0; lines.size() <= std::size_t{70} * 1024; ++n) {
    lines += "chatter line " + std::to_string(n) + "\n";
  }
  std::ofstream(logPath(), std::ios::binary) << lines;
  {
    const console::ScreenTimeLog log("prog");
    ASSERT_GE(log.descriptor(), 0);
    EXPECT_EQ(log.afterEndNote(), "");
    ASSERT_EQ(write(log.descriptor(), "more\n", 5), 5);
  }
  const std::string kept = read(logPath());
  // The limit is 16,484 bytes: 16 KiB, and 100 bytes of room for the start line and "more".
  EXPECT_LE(kept.size(), 16u * 1024 + 100);
  // The newline in the search text keeps it from matching any line but the very first.
  EXPECT_EQ(kept.find("chatter line 0\n"), std::string::npos);
  // The last 30 bytes are the whole last line (18 bytes) and the end of the one before.
  EXPECT_NE(kept.find(lines.substr(lines.size() - 30)), std::string::npos) << "the newest lines stay";
  // The leading newline checks that the start line does not run on from a chatter line.
  EXPECT_NE(kept.find("\n--- prog started "), std::string::npos);
  EXPECT_EQ(kept.substr(kept.size() - 5), "more\n");

  fs::remove(logPath());
  const console::ScreenTimeLog fresh("prog");
  struct stat info = {};
  ASSERT_EQ(stat(logPath().c_str(), &info), 0);
  // A file created with mode 0666 under the common umask 022 would be 0644 and fail this.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a log made anew is the user's alone";
}

TEST_F(ScreenTimeLogTest, RelativeFoldersAreIgnored) {
  const fs::path home = root_ / "home";
  const fs::path before = fs::current_path();
  // From here a relative folder, if it were used, would appear under root_, where the checks below
  // look and TearDown() cleans up.
  fs::current_path(root_);
  const char* saved = std::getenv("HOME");
  // Copied because the setenv calls below may invalidate the pointer getenv returned.
  const std::string savedHome = saved != nullptr ? saved : "";
  struct Case {
    const char* state;
    std::string home;
    fs::path log;  // where the log is then; empty: none
  };
  const Case cases[] = {
      {"relstate", home.string(), home / ".local" / "state" / "ditdah" / "prog.log"},
      {"", "relhome", {}},
  };
  for (const Case& c : cases) {
    setenv("XDG_STATE_HOME", c.state, 1);
    setenv("HOME", c.home.c_str(), 1);
    const console::ScreenTimeLog log("prog");
    EXPECT_EQ(log.path(), c.log.string()) << c.state;
    // Passing over a relative folder is silent, even where it leaves no place for a log.
    EXPECT_EQ(log.afterEndNote(), "") << c.state;
    EXPECT_FALSE(fs::exists(root_ / "relstate")) << c.state;
    EXPECT_FALSE(fs::exists(root_ / "relhome")) << c.state;
  }
  if (saved != nullptr) setenv("HOME", savedHome.c_str(), 1);
  // Back to the old folder before TearDown() removes root_, which would otherwise be the current
  // one.
  fs::current_path(before);
}

}  // namespace
