// Reading never writes: --progress, --weak and --course read a store in a read-only folder, of
// an older schema, without changing a byte beside it; a store that cannot be read is said to be
// so. The reading runs as another user where the tests run as root (root writes anywhere).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "practice/progress/course_command.h"
#include "practice/progress/progress_command.h"
#include "practice/progress/progress_recorder.h"
#include "progress/progress_db.h"

namespace {

using namespace practice::progress;

// Checks that reading a progress store leaves its folder byte for byte as it was, and that a store
// that cannot be read or written gives a message naming the cause. The fixture writes a store
// through the recorder, and the tests compare snapshots of its folder taken before and after a
// read. Permission tests go through a forked child that gives up root, narrows the modes and sends
// its text back over a pipe. The store's path reaches the readers through DITDAH_PROGRESS, which
// the child inherits.
constexpr uid_t kNobody = 65534;

// Every file of the folder: its bytes and modification time.
std::map<std::string, std::pair<std::string, std::int64_t>> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::pair<std::string, std::int64_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    struct stat status = {};
    lstat(entry.path().c_str(), &status);
    files[entry.path().filename().string()] = {
        std::string(std::istreambuf_iterator<char>(in), {}),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec) +
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000};
  }
  return files;
}

// Runs `read` as a user other than root (when the tests are root), with the folder and the file
// read-only (`fileMode`); the text it returns comes back.
std::string asReader(const std::filesystem::path& folder, mode_t fileMode,
                     const std::function<std::string()>& read, mode_t folderMode = 0555) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (geteuid() == 0) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The new user must own the files: modes such as 0644 and 0755 let only the owner write,
        // so otherwise every case would look read-only. This has to happen while the child is
        // still root.
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) _exit(3);
      }
      // The group goes before the user, because after setuid the process may no longer change its
      // group.
      if (chown(folder.c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        _exit(3);
      }
    }
    // Runs under the final identity, which owns the files and so may change their modes.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      chmod(entry.path().c_str(), fileMode);
    }
    chmod(folder.c_str(), folderMode);
    const std::string text = read();
    if (write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
    // _exit skips the destructors and exit handlers copied from the parent; the fixture's
    // destructor would otherwise delete the folder the parent is still using.
    _exit(0);
  }
  // Without closing this copy of the write end, the loop below would never see the end of the
  // pipe.
  close(ends[1]);
  std::string text;
  char buffer[4096];
  // Reads to the end before waiting: a child with more text than the pipe holds would block in
  // write, and waitpid would then never return.
  for (ssize_t n = 0; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A failure is appended to the text, so it shows up in the caller's assertions. The number is
  // the raw wait status: on Linux, exit code 3 reads as 768.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    text += "[reader failed " + std::to_string(status) + "]";
  }
  return text;
}

class ReadOnlyTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder() / "store";
  std::filesystem::path file = folder / "progress.sqlite";
  ReadOnlyTest() {
    std::filesystem::create_directories(folder);
    setenv("DITDAH_PROGRESS", file.c_str(), 1);
  }
  ~ReadOnlyTest() override {
    unsetenv("DITDAH_PROGRESS");
    // A test can leave the folder read-only, and removing its entries needs write permission on
    // it. The parent goes too, as the store lies one level below the scratch folder.
    chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder.parent_path());
  }

  // Alternates K and M and misses every seventh answer, starting with the first. With 140 answers,
  // K and M each get 70, of which 10 are misses.
  void keep(int answers) {
    ProgressRecorder recorder(file);
    recorder.runStarted({.elementRate = 20,
                         .pauseRate = 12,
                         .toneFrequency = 700,
                         .source = "COURSE",
                         .characters = "KM",
                         .band = ""});
    for (int i = 0; i < answers; ++i) {
      const std::string sent = i % 2 == 0 ? "K" : "M";
      recorder.answerScored({.sent = sent,
                             .typed = i % 7 == 0 ? "R" : sent,
                             .hit = i % 7 != 0,
                             .repetition = false,
                             .tabPresses = 0,
                             .recognitionSeconds = 0.5});
    }
    recorder.runEnded();
  }
};

// What the three readers say, one after the other.
std::string readAll() {
  std::ostringstream out;
  std::ostringstream err;
  const int status = progressCommand({}, out, err);
  std::ostringstream weakErr;
  const auto weak = weakestCharacters(getenv("DITDAH_PROGRESS"), 2, weakErr);
  std::ostringstream courseErr;
  const CourseOutcome course = courseCommand(std::nullopt, courseErr);
  return "status " + std::to_string(status) + "\n" + out.str() + err.str() + "weak " + weak.value_or("-") +
         weakErr.str() + "\ncourse " + (course.start ? course.start->group : "-") + courseErr.str() + "\n";
}

TEST_F(ReadOnlyTest, ReadingAStoreInAReadOnlyFolderChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a store of this schema", [this] { keep(140); }},
      {"a store of the first schema, read without migrating it",
       [this] {
         keep(140);
         Database db(file.string(), SQLITE_OPEN_READWRITE);
         // Takes the store back to user_version 1. A reader that migrated it would change the
         // file's bytes and fail the snapshot comparison.
         db.execute(
             "ALTER TABLE answers DROP COLUMN tab_presses; ALTER TABLE runs DROP COLUMN band;"
             " DROP TABLE settings; PRAGMA user_version=1");
       }},
      {"a store whose log was left behind by a program that was killed",
       [this] {
         keep(140);
         Database db(file.string(), SQLITE_OPEN_READWRITE);
         // With automatic checkpoints off, the rows inserted below stay in the -wal file while
         // this connection is open.
         db.execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
         db.execute(
             "INSERT INTO runs(started, element_rate, pause_rate, tone, source, characters)"
             " VALUES(1.8e9, 20, 12, 700, 'GROUP', 'KM')");
         db.execute(
             "INSERT INTO answers(run_id, answered, sent, typed, hit, repetition, recognition_ms)"
             " VALUES(last_insert_rowid(), 1.8e9, 'M', 'M', 1, 0, 500)");
         // Keep the log: a second connection holds the file open while this one closes.
         std::filesystem::path wal = file;
         wal += "-wal";
         ASSERT_TRUE(std::filesystem::exists(wal));
         std::filesystem::copy_file(wal, folder / "saved-wal");
         std::filesystem::path shm = file;
         shm += "-shm";
         std::filesystem::copy_file(shm, folder / "saved-shm");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    c.make();
    // The connection in make has closed by now, and SQLite removes the log when the last
    // connection closes normally. Putting the copies back under their real names recreates what a
    // killed program leaves.
    if (std::filesystem::exists(folder / "saved-wal")) {
      std::filesystem::rename(folder / "saved-wal", file.string() + "-wal");
      std::filesystem::rename(folder / "saved-shm", file.string() + "-shm");
    }
    const auto before = snapshot(folder);
    const std::string said = asReader(folder, 0444, readAll);
    EXPECT_EQ(said.rfind("status 0\n", 0), 0u) << said;
    EXPECT_NE(said.find("first answers in"), std::string::npos) << said;
    EXPECT_NE(said.find("weak KM"), std::string::npos) << said;
    // Each character has 7 misses in its last 50 answers, so 86 %, below the 90 % needed to pass:
    // the course stays at K and M.
    EXPECT_NE(said.find("course KM"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot"), std::string::npos) << said;
    EXPECT_TRUE(snapshot(folder) == before) << "the folder changed";
  }
}

TEST_F(ReadOnlyTest, ReadingInAFolderThatCouldBeWrittenMakesNothingBesideTheStore) {
  keep(60);
  const auto before = snapshot(folder);
  // The recorder leaves just the database file once closed, so any companion file seen later would
  // come from the reading.
  ASSERT_EQ(before.size(), 1u);
  const std::string said = readAll();
  EXPECT_EQ(said.rfind("status 0\n", 0), 0u) << said;
  EXPECT_TRUE(snapshot(folder) == before) << "something was made or changed beside the store";
}

// What practice says when it cannot keep its answers names the cause, not SQLite's "attempt to
// write a readonly database".
TEST_F(ReadOnlyTest, AnswersThatCannotBeKeptSayWhy) {
  struct Case {
    const char* name;
    bool fileThere;
    mode_t fileMode;
    mode_t folderMode;
    std::string note;
  };
  const Case cases[] = {
      {"a new file in a read-only folder", false, 0, 0555,
       "ditdah1: answers not kept: cannot make " + file.string() + ": its folder is read-only"},
      {"a read-only file", true, 0444, 0755,
       "ditdah1: 1 answer not kept in " + file.string() + ": the file is read-only"},
      {"a file in a read-only folder", true, 0644, 0555,
       "ditdah1: answers not kept: cannot open " + file.string() + ": its folder is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Runs in the parent while the folder is still writable; the restrictions start inside
    // asReader.
    if (c.fileThere) keep(4);
    const std::string note = asReader(
        folder, c.fileMode,
        [this] {
          ProgressRecorder recorder(file);
          recorder.runStarted({});
          // The single answer that the read-only file's note counts; the four from keep are
          // already stored.
          recorder.answerScored({.sent = "E",
                                 .typed = "E",
                                 .hit = true,
                                 .repetition = false,
                                 .tabPresses = 0,
                                 .recognitionSeconds = 0.3});
          recorder.runEnded();
          return recorder.afterEndNote();
        },
        c.folderMode);
    EXPECT_EQ(note, c.note);
  }
}

TEST_F(ReadOnlyTest, AStoreThatCannotBeReadIsSaidToBeSoNeverEmpty) {
  keep(20);
  // Mode 0000 stops even the owner, but not root, which is why this read also needs the child.
  const std::string said = asReader(folder, 0000, readAll);
  EXPECT_EQ(said.rfind("status 1\n", 0), 0u) << said;
  EXPECT_EQ(said.find("No answers kept"), std::string::npos) << said;
  EXPECT_NE(said.find("ditdah1: cannot read the progress store: " + file.string() + ": Permission denied"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("weak -"), std::string::npos) << said;
  EXPECT_NE(said.find("course -"), std::string::npos) << said;

  // A device is no store: nothing is made beside it.
  setenv("DITDAH_PROGRESS", "/dev/null", 1);
  std::ostringstream out, err;
  EXPECT_EQ(progressCommand({}, out, err), 1);
  EXPECT_EQ(err.str(), "ditdah1: cannot read the progress store: /dev/null is not a regular file\n");
  // These are the names SQLite gives its companion files. This read runs in the test process
  // itself, so under root nothing but the reader's own check would prevent them.
  for (const char* beside : {"/dev/null-journal", "/dev/null-wal", "/dev/null-shm"}) {
    EXPECT_FALSE(std::filesystem::exists(beside)) << beside;
  }
}

}  // namespace
