// Saving a setup file over what a Linux user may have in its place, and saves killed at any
// moment: the folder then holds the old or the new file and nothing the user sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "console/device_error.h"
#include "console/directory_listing.h"
#include "console/file_paths.h"
#include "console/files.h"
#include "console/scripted_platform.h"

namespace fs = std::filesystem;
using console::Access;
using console::Files;

namespace {

class FileSaves : public ::testing::Test {
 protected:
  console::ScriptedPlatform platform;
  fs::path dir = platform.workingDirectory();
  Files files{dir};

  fs::path path(const std::string& name) const { return dir / name; }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void make(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string save(Files& with, const std::string& name, const std::string& bytes) const {
    try {
      with.open(name, 1, Access::AtomicOutput);
      with.write(1, bytes);
      with.close(1);
    } catch (const console::DeviceError& error) {
      return error.message();
    }
    return "saved";
  }
  std::string save(const std::string& name, const std::string& bytes) { return save(files, name, bytes); }
  // Every entry of the folder, hidden ones included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static struct stat statOf(const fs::path& p) {
    struct stat info = {};
    ::stat(p.c_str(), &info);
    return info;
  }
};

TEST_F(FileSaves, NamesUpToTheFileSystemsLimitSave) {
  for (const size_t length : {249u, 254u, 255u}) {
    const std::string name(length, 'S');
    EXPECT_EQ(save(name, "new"), "saved") << length;
    EXPECT_EQ(save(name, "newer"), "saved") << length;  // over the old file too
    EXPECT_EQ(contents(name), "newer");
  }
  EXPECT_EQ(save(std::string(256, 'S'), "new"), "Bad file name");
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(FileSaves, WhatTheOldFileWasIsKept) {
  // A symlink is saved through, a dangling one creating its target.
  make("REAL.CFG", "old");
  fs::create_symlink("REAL.CFG", path("LINK.CFG"));
  fs::create_directory(path("sub"));
  fs::create_symlink("sub/NEW.CFG", path("DANGLING.CFG"));
  EXPECT_EQ(save("LINK.CFG", "through"), "saved");
  EXPECT_EQ(save("DANGLING.CFG", "created"), "saved");
  EXPECT_TRUE(fs::is_symlink(path("LINK.CFG")));
  EXPECT_TRUE(fs::is_symlink(path("DANGLING.CFG")));
  EXPECT_EQ(contents("REAL.CFG"), "through");
  EXPECT_EQ(contents("sub/NEW.CFG"), "created");

  // A file with other names keeps them all: it is written in place.
  make("SHARED.CFG", "a longer old text");
  fs::create_hard_link(path("SHARED.CFG"), path("OTHER NAME.CFG"));
  EXPECT_EQ(save("SHARED.CFG", "new"), "saved");
  EXPECT_EQ(contents("OTHER NAME.CFG"), "new");
  EXPECT_EQ(statOf(path("SHARED.CFG")).st_nlink, 2u);

  // Permissions, and (where we may set them) owner and group.
  make("MODE.CFG", "old");
  ::chmod(path("MODE.CFG").c_str(), 0604);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path("MODE.CFG").c_str(), 4321, 8765), 0);
  }
  EXPECT_EQ(save("MODE.CFG", "new"), "saved");
  const struct stat info = statOf(path("MODE.CFG"));
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  if (::geteuid() == 0) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
  }
  EXPECT_EQ(contents("MODE.CFG"), "new");
}

// A folder we may not create in still lets us save a file in it that we may write.
TEST_F(FileSaves, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  fs::create_directory(path("RO"));
  make("RO/MINE.CFG", "a longer old text");
  ::chmod(path("RO/MINE.CFG").c_str(), 0666);
  ::chmod(path("RO").c_str(), 0555);
  ::chmod(dir.c_str(), 0755);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // As an ordinary user: root may create anywhere.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    Files asUser{dir};
    const bool inPlace = save(asUser, "RO/MINE.CFG", "new") == "saved";
    const bool refused = save(asUser, "RO/OTHER.CFG", "new") == "Permission denied";
    ::_exit(inPlace && refused ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(path("RO").c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents("RO/MINE.CFG"), "new");
  EXPECT_FALSE(fs::exists(path("RO/OTHER.CFG")));
}

// A save clears what dead saves left in its folder, of any name and of an older version's
// form, but never the work file of a save that is still running.
TEST_F(FileSaves, WhatKilledSavesLeftIsNeverListedAndTheNextSaveRemovesIt) {
  std::fflush(nullptr);
  const pid_t dead = ::fork();
  if (dead == 0) {
    std::ofstream(console::unfinishedSavePath(path("OTHER.CFG")), std::ios::binary) << "half a setup";
    ::_exit(0);
  }
  ::waitpid(dead, nullptr, 0);
  make(".ditdah-save-0123456789abcdef", "an older version's");
  const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path(".ditdah-save-0123456789abcdef").c_str(), longAgo, 0);
  const pid_t running = ::fork();
  if (running == 0) {
    std::ofstream(console::unfinishedSavePath(path("BUSY.CFG")), std::ios::binary) << "being written";
    ::pause();
    ::_exit(0);
  }
  ::usleep(100000);
  make("DITDAH1.CFG", "old");
  std::vector<std::string> listed;
  for (const auto& entry : console::readDirectory(dir, "")) listed.push_back(entry.name);
  EXPECT_EQ(listed, std::vector<std::string>{"DITDAH1.CFG"});
  EXPECT_EQ(entries().size(), 4u);
  EXPECT_EQ(save("ditdah1.cfg", "new"), "saved");
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  const std::string mine = console::unfinishedSavePath(path("BUSY.CFG")).filename().string();
  const std::string busy = ".ditdah-save-" + std::to_string(running) + mine.substr(mine.rfind('-'));
  EXPECT_EQ(entries(), (std::vector<std::string>{busy, "DITDAH1.CFG"}));
  EXPECT_EQ(contents("DITDAH1.CFG"), "new");
  EXPECT_EQ(save("NEXT.CFG", "next"), "saved");  // now the running one is dead too
  EXPECT_EQ(entries(), (std::vector<std::string>{"DITDAH1.CFG", "NEXT.CFG"}));
}

// Where unnamed temporaries cannot be linked in (no /proc here: a private mount hides it), the
// save goes through the hidden name and leaves nothing behind.
TEST_F(FileSaves, WithoutUnnamedTemporariesTheHiddenNameIsUsed) {
  make("OLD.CFG", "old");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0 || fs::exists("/proc/self/fd")) {
      ::_exit(77);
    }
    Files saver{dir};
    const bool saved =
        save(saver, "OLD.CFG", "new") == "saved" && save(saver, "NEW.CFG", "created") == "saved";
    ::_exit(saved ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mounts here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents("OLD.CFG"), "new");
  EXPECT_EQ(contents("NEW.CFG"), "created");
  EXPECT_EQ(entries(), (std::vector<std::string>{"NEW.CFG", "OLD.CFG"}));
}

// SIGKILL at random moments of saves that follow each other without a pause: after each kill
// the file holds one whole save, and the folder shows nothing else.
TEST_F(FileSaves, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndNothingElse) {
  const std::string first(std::size_t{200} * 1024, 'A');
  const std::string second(std::size_t{300} * 1024, 'B');
  make("DITDAH1.CFG", first);
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delay(0, 3000);
  int leftHidden = 0;
  for (int kill = 0; kill < 40; ++kill) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      Files saver{dir};
      for (int n = 0;; ++n) save(saver, "DITDAH1.CFG", n % 2 == 0 ? second : first);
    }
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = contents("DITDAH1.CFG");
    EXPECT_TRUE(now == first || now == second) << "kill " << kill << ": " << now.size() << " bytes";
    std::vector<std::string> listed;
    for (const auto& entry : console::readDirectory(dir, "")) listed.push_back(entry.name);
    EXPECT_EQ(listed, std::vector<std::string>{"DITDAH1.CFG"}) << "kill " << kill;
    for (const auto& name : entries()) {
      if (name == "DITDAH1.CFG") continue;
      EXPECT_TRUE(console::isUnfinishedSaveName(name)) << name;
      ++leftHidden;
    }
  }
  EXPECT_EQ(save("OTHER.CFG", "done"), "saved");  // a save of any name in the folder cleans it
  EXPECT_EQ(entries(), (std::vector<std::string>{"DITDAH1.CFG", "OTHER.CFG"}));
  std::printf("kills that left a hidden file for the next save: %d of 40\n", leftHidden);
}

}  // namespace
