// The answers kept in a real SQLite file in a scratch folder: a scripted run's every answer,
// a killed process's, two writers at once, a damaged file, an older schema, and the failures
// that practice goes on through.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "practice/progress/progress_database.h"
#include "practice/progress/progress_location.h"
#include "practice/progress/progress_recorder.h"
#include "practice/run_fixture.h"
#include "progress/progress_db.h"

namespace {

using practice::progress::Database;
using practice::progress::ProgressRecorder;
using practice::progress::Statement;
using progress_testing::count;

// Adds a scratch store to the fixture that runs the scripted program. The two folders above the
// file do not exist at first, so the recorder has to make them; tests that put their own file
// there create them beforehand.
class ProgressStoreTest : public RunFixture {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder();
  std::filesystem::path file = folder / "data" / "ditdah" / "progress.sqlite";
  ~ProgressStoreTest() override { std::filesystem::remove_all(folder); }
};

practice::ScoredAnswer answer(const std::string& sent, bool hit) {
  return {.sent = sent,
          .typed = hit ? sent : "X",
          .hit = hit,
          .repetition = false,
          .tabPresses = 0,
          .recognitionSeconds = 0.5};
}

// Answers until killed, telling the parent on `notes` after each one has been scored.
[[noreturn]] void answerUntilKilled(const std::filesystem::path& file, int notes, int answers) {
  // Runs in a forked child. It leaves through _exit, which skips destructors and exit handlers;
  // returning into the test would run the fixture's destructor in the child and delete the folder
  // the parent still reads. Status 3 means a note could not be sent, 4 that answers were not kept.
  ProgressRecorder recorder(file);
  recorder.runStarted({.elementRate = 22,
                       .pauseRate = 15,
                       .toneFrequency = 700,
                       .source = "RANDOM",
                       .characters = "",
                       .band = ""});
  for (int i = 0; i < answers; ++i) {
    // The letters go round from A to Z, and each third answer, starting with the first, is a miss.
    recorder.answerScored(answer(std::string(1, static_cast<char>('A' + i % 26)), i % 3 != 0));
    // The note follows the scoring, so each byte the parent reads stands for an answer already
    // handed to the store. A negative descriptor turns the notes off.
    if (notes >= 0 && write(notes, "x", 1) != 1) _exit(3);
  }
  recorder.runEnded();
  if (recorder.answersKept() != answers) std::fprintf(stderr, "%s\n", recorder.afterEndNote().c_str());
  _exit(recorder.answersKept() == answers ? 0 : 4);
}

TEST_F(ProgressStoreTest, AScriptedRunKeepsEveryAnswerAsItIsScored) {
  // The clock stands still, so all answers carry the same time. That is why the rows below are
  // ordered by id.
  ProgressRecorder recorder(file, [] { return 1.8e9; });
  program.setAnswerRecorder(recorder);
  writeFile("QSO-1.TXT", "AE");
  program.setup().characterSource = practice::Source::File;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().repeatMissed = 1;
  // A missed, its repetition answered after a Tab, then E, and the key that leaves.
  typeSpaced({"x", "\t", "a", "e", " "});
  practise();
  recorder.runEnded();

  EXPECT_EQ(recorder.afterEndNote(), "");
  EXPECT_EQ(count(file, "SELECT count(*) FROM runs"), 1);
  Database db(file.string(), SQLITE_OPEN_READWRITE);
  Statement run(db, "SELECT element_rate, pause_rate, tone, source, characters, hits, misses FROM runs");
  ASSERT_TRUE(run.step());
  EXPECT_EQ(run.integer(0), 22);
  EXPECT_EQ(run.integer(1), 15);
  EXPECT_EQ(run.integer(2), 700);
  EXPECT_EQ(run.text(3), "FILE");
  EXPECT_EQ(run.text(4), "QSO-1.TXT");
  // The run counts the right repetition as well: two hits are the repeated A and the E, and the
  // miss is the first A. The progress report, which counts first answers only, would see one hit
  // of two.
  EXPECT_EQ(run.integer(5), 2);
  EXPECT_EQ(run.integer(6), 1);
  // Steps past the only row, so the SELECT is finished and no longer holds its read on the
  // database.
  run.step();

  // Each key came 10 s after the one before; recognition runs from the end of the last mark
  // sounded before it (the Tab's sound for the repetition).
  const double keyTimes[] = {10, 30, 40};
  struct Expected {
    const char* sent;
    const char* typed;
    bool hit, repetition;
    int tabs;
  };
  const Expected expected[] = {
      {"A", "X", false, false, 0}, {"A", "A", true, true, 1}, {"E", "E", true, false, 0}};
  Statement rows(db,
                 "SELECT sent, typed, hit, repetition, tab_presses, recognition_ms FROM answers ORDER BY id");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(rows.step()) << i;
    // The tones are in order of time, so the last sounded one that ended no later than the key
    // sets the start of recognition. Rests are skipped, since they would move the start into the
    // silence after the mark.
    double markEnd = 0;
    for (const auto& tone : tones()) {
      if (tone.frequency != console::kRestFrequency && tone.end <= keyTimes[i]) markEnd = tone.end;
    }
    EXPECT_EQ(rows.text(0), expected[i].sent) << i;
    EXPECT_EQ(rows.text(1), expected[i].typed) << i;
    EXPECT_EQ(rows.integer(2), expected[i].hit) << i;
    EXPECT_EQ(rows.integer(3), expected[i].repetition) << i;
    EXPECT_EQ(rows.integer(4), expected[i].tabs) << i;
    // The store keeps whole milliseconds, so the expected seconds are scaled and rounded in the
    // same way.
    EXPECT_EQ(rows.integer(5), std::llround((keyTimes[i] - markEnd) * 1000)) << i;
  }
  // A fourth row would mean that the Tab or the key that leaves was taken for an answer.
  EXPECT_FALSE(rows.step());
}

TEST_F(ProgressStoreTest, ARunWithoutKeyboardResponseKeepsNothing) {
  ProgressRecorder recorder(file);
  program.setAnswerRecorder(recorder);
  program.setup().characterLimit = 72;
  platform.type(" ", 1000);
  practise();
  // Neither making the recorder nor running without keyboard response may create the file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProgressStoreTest, ARunEndedBeforeItsFirstAnswerLeavesNoRow) {
  ProgressRecorder recorder(file);
  // This run ends without an answer, so the single row expected below belongs to the second run.
  recorder.runStarted({});
  recorder.runEnded();
  recorder.runStarted({});
  recorder.answerScored(answer("E", true));
  recorder.runEnded();
  EXPECT_EQ(count(file, "SELECT count(*) FROM runs"), 1);
}

TEST_F(ProgressStoreTest, AProcessKilledWhileAnsweringKeepsEveryAnswerScoredBeforeTheKill) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child only writes. Its million answers are far more than the parent waits for, so the
    // kill meets it still at work.
    close(pipeEnds[0]);
    answerUntilKilled(file, pipeEnds[1], 1'000'000);
  }
  // The parent must give up its own writing end. While any writing end is open, read waits for
  // more instead of reporting the end, and the loop that drains the pipe after the kill would
  // never finish.
  close(pipeEnds[1]);
  char notes[64];
  long scored = 0;
  while (scored < 300) {
    const ssize_t n = read(pipeEnds[0], notes, sizeof notes);
    // Zero here means that the child ended early, which would otherwise leave this loop spinning.
    ASSERT_GT(n, 0);
    scored += n;
  }
  // SIGKILL cannot be caught, so the child gets no chance to flush or close anything. What the
  // file holds was there before the signal.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Notes written before the kill but not yet read count too.
  for (ssize_t n = 0; (n = read(pipeEnds[0], notes, sizeof notes)) > 0;) scored += n;
  close(pipeEnds[0]);
  // Confirms that the signal ended the child and not an exit of its own, which would prove nothing
  // about being killed.
  ASSERT_TRUE(WIFSIGNALED(status));
  // An answer can be in the file without its note if the kill falls between the commit and the
  // write to the pipe. That explains the one extra row allowed.
  const auto kept = count(file, "SELECT count(*) FROM answers");
  EXPECT_GE(kept, scored);      // every answer scored before the kill
  EXPECT_LE(kept, scored + 1);  // at most the one being scored at the kill
  // The run's totals have to change together with the answer rows. If they were written
  // separately, the kill could leave them one apart.
  EXPECT_EQ(count(file, "SELECT hits + misses FROM runs"), kept);
}

TEST_F(ProgressStoreTest, TwoProgramsWritingAtOnceBothKeepEveryAnswer) {
  constexpr int kAnswers = 400;
  // The folders are made before the fork, so the two children compete for the file alone.
  std::filesystem::create_directories(file.parent_path());
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    // The call does not return, so a child never goes on round this loop to fork children of its
    // own.
    if (child == 0) answerUntilKilled(file, -1, kAnswers);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child exits with 0 only if its recorder counted all 400 answers as kept; a lost write
    // shows here as status 4.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), 2 * kAnswers);
  // Each run must own its 400 answers. The total of 800 above would also come out right if answers
  // had been counted to the other program's run.
  EXPECT_EQ(count(file, "SELECT count(*) FROM runs WHERE hits + misses = 400"), 2);
}

TEST_F(ProgressStoreTest, ADamagedFileIsMovedAsideWithTheDateAndANewOneStarted) {
  std::filesystem::create_directories(file.parent_path());
  // Two pages of the letter z have no SQLite header, so the file is not recognised as a database
  // at all. Damage behind a sound first page is tested further down.
  const std::string damage(8192, 'z');
  std::ofstream(file) << damage;
  ProgressRecorder recorder(file);
  recorder.runStarted({});
  recorder.answerScored(answer("E", true));
  recorder.runEnded();

  std::time_t now = std::time(nullptr);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  const auto aside = file.parent_path() / ("progress.damaged-" + std::string(date) + ".sqlite");
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::ifstream kept(aside);
  // The old file must be moved byte for byte, so that whatever can be rescued from it is still
  // there.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damage);
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), 1);
  EXPECT_EQ(recorder.afterEndNote(), "ditdah1: " + file.string() + " was damaged: moved aside to " +
                                         aside.string() + ", a new one started");
  // A second damaged file the same day does not overwrite the first.
  EXPECT_EQ(practice::progress::asideName(file, date).filename().string(),
            "progress.damaged-" + std::string(date) + "-2.sqlite");
}

TEST_F(ProgressStoreTest, AFileOfTheFirstSchemaIsMigratedAndKeepsItsAnswers) {
  std::filesystem::create_directories(file.parent_path());
  {
    // The inner scope closes this connection before the recorder opens the file.
    Database old(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The tables as version 1 had them: answers has no tab_presses and runs has no band. This text
    // must stay as it is when the schema changes, since it stands for files that already exist.
    old.execute(
        "CREATE TABLE runs(id INTEGER PRIMARY KEY, started REAL NOT NULL, ended REAL,"
        " element_rate INTEGER NOT NULL, pause_rate INTEGER NOT NULL, tone INTEGER NOT NULL,"
        " source TEXT NOT NULL, characters TEXT NOT NULL,"
        " hits INTEGER NOT NULL DEFAULT 0, misses INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE answers(id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id),"
        " answered REAL NOT NULL, sent TEXT NOT NULL, typed TEXT NOT NULL, hit INTEGER NOT NULL,"
        " repetition INTEGER NOT NULL, recognition_ms INTEGER NOT NULL);"
        "CREATE INDEX answers_by_time ON answers(answered);"
        "INSERT INTO runs VALUES(1, 1.7e9, 1.7e9, 20, 10, 600, 'RANDOM', '', 1, 0);"
        "INSERT INTO answers VALUES(1, 1, 1.7e9, 'K', 'K', 1, 0, 640);"
        "PRAGMA user_version=1;");
  }
  ProgressRecorder recorder(file);
  recorder.runStarted({});
  practice::ScoredAnswer tabbed = answer("Q", false);
  tabbed.tabPresses = 2;
  recorder.answerScored(tabbed);
  recorder.runEnded();
  EXPECT_EQ(recorder.afterEndNote(), "");
  EXPECT_EQ(count(file, "PRAGMA user_version"), practice::progress::kSchemaVersion);
  // Here count returns the stored value, not a number of rows. The answer from before the
  // migration keeps its 640 ms and gets 0 for the column it never had.
  EXPECT_EQ(count(file, "SELECT tab_presses FROM answers WHERE sent = 'K' AND recognition_ms = 640"), 0);
  // The new answer's two Tabs show that the recorder writes the added column in the migrated file.
  EXPECT_EQ(count(file, "SELECT tab_presses FROM answers WHERE sent = 'Q'"), 2);
}

TEST_F(ProgressStoreTest, FailuresLetPracticeGoOnAndSayWhatHappenedInOneLine) {
  struct Case {
    const char* name;
    // Prepares the obstacle in the scratch folder and returns the path the recorder is to use.
    std::function<std::filesystem::path(const std::filesystem::path&)> make;  // the file to use
    std::string note;                                                         // how the note starts
    bool fileKept;                                                            // the file is left as it was
  };
  const Case cases[] = {
      {"a folder that is a file",
       [](const auto& dir) {
         // An ordinary file stands where a folder is needed, so the folder for the store cannot be
         // made.
         std::ofstream(dir / "plain") << "x";
         return dir / "plain" / "progress.sqlite";
       },
       "ditdah1: answers not kept: ", false},
      {"a file of a newer ditdah",
       [](const auto& dir) {
         // Version 99 lies above the schema this program knows. Such a file must be neither
         // migrated nor moved aside as damaged, since the newer program still needs it.
         Database newer((dir / "newer.sqlite").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
         newer.execute("PRAGMA user_version=99");
         return dir / "newer.sqlite";
       },
       "ditdah1: answers not kept: cannot open ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh program for each case, so hits and settings do not carry over.
    ScriptedPractice practice;
    practice.program.SETDEFAULTS();
    practice.program.LOADTABLE();
    const auto target = c.make(folder);
    ProgressRecorder recorder(target);
    practice.program.setAnswerRecorder(recorder);
    // The right answer comes at 10 s, then Esc and a last key. The answer is scored while its
    // store is out of use.
    practice.platform.key("e", 10);
    practice.platform.key(console::KeyString(1, console::kEsc), 20);
    practice.platform.key(" ", 30);
    practice.program.setup().keyboardResponse = practice::YesNo::Yes;
    practice.program.setup().practiceChars = "E";
    practice.program.setup().characterSource = practice::Source::Group;
    practice.program.SETTIMING();
    practice.program.MORSELOOP();
    // Practice still counts the hit although nothing could be written.
    EXPECT_EQ(practice.program.runState().hits, 1);
    recorder.runEnded();
    // Compares only the start of the note, since the rest depends on the path and the cause.
    EXPECT_EQ(recorder.afterEndNote().rfind(c.note, 0), 0u) << recorder.afterEndNote();
    EXPECT_EQ(recorder.afterEndNote().find('\n'), std::string::npos);
    if (c.fileKept) {
      // The version is unchanged, so the recorder did not touch the newer file.
      EXPECT_EQ(count(target, "PRAGMA user_version"), 99);
    }
  }
}

TEST_F(ProgressStoreTest, AnswersThatMeetALockedFileWaitAndAreWrittenWhenItIsFree) {
  ProgressRecorder recorder(file);
  recorder.runStarted({});
  // The first answer creates the file and its tables, so that the second connection below has
  // something to lock.
  recorder.answerScored(answer("A", true));
  {
    Database other(file.string(), SQLITE_OPEN_READWRITE);
    // Takes the write lock at once, without waiting for a first change, so the recorder's next
    // commit is bound to find the file busy.
    other.execute("BEGIN IMMEDIATE");
    recorder.answerScored(answer("B", true));   // waits the busy timeout once, then keeps it
    recorder.answerScored(answer("C", false));  // does not wait again
    // Only A is in the file; B and C are waiting in memory and do not count as kept.
    EXPECT_EQ(recorder.answersKept(), 1);
    other.execute("COMMIT");
  }
  // The lock is gone, so this answer takes the waiting ones with it: B, C and D bring the count
  // from 1 to 4.
  recorder.answerScored(answer("D", true));
  recorder.runEnded();
  EXPECT_EQ(recorder.answersKept(), 4);
  EXPECT_EQ(recorder.afterEndNote(), "");
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), 4);
  // The single miss is C, which was scored under the lock. The run's totals therefore take in the
  // delayed answers too.
  EXPECT_EQ(count(file, "SELECT misses FROM runs"), 1);
}

TEST_F(ProgressStoreTest, TheJournalStaysShortThroughALongRun) {
  using practice::progress::WalCheckpointer;
  ProgressRecorder recorder(file);
  recorder.runStarted({});
  constexpr int kAnswers = 3000;
  for (int i = 1; i <= kAnswers; ++i) {
    // Each answer is a commit of its own, and the checkpointer counts commits, so 3000 answers are
    // due 3000 / kCommitsBetween checkpoints.
    recorder.answerScored(answer("E", true));
    // Answers come a second or so apart: the checkpointer has long finished before the next.
    for (int wait = 0; wait < 200 && recorder.checkpoints() < i / WalCheckpointer::kCommitsBetween; ++wait) {
      // Waits at most 200 times 5 ms, one second in all, for the checkpoint due by now. If it
      // never comes the test goes on and fails at the count below instead of hanging.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(recorder.checkpoints(), kAnswers / WalCheckpointer::kCommitsBetween);
  std::filesystem::path wal = file;
  // Appends to the file name without a separator: SQLite keeps its write-ahead log beside the
  // database under the same name with -wal added. It is measured before the run ends, because
  // SQLite removes the log when the last connection closes.
  wal += "-wal";
  // Each commit adds a few pages of 4 KiB: without checkpoints these would be ~40 MB.
  EXPECT_LT(std::filesystem::file_size(wal), 4u << 20);
  recorder.runEnded();
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), kAnswers);
}

TEST(ProgressLocation, TheEnvironmentChoosesTheFile) {
  struct Case {
    const char* setting;
    const char* xdg;
    const char* home;
    std::optional<std::string> file;
  };
  // A path in the setting wins over the rest, "off" means no file, and an empty setting counts as
  // unset. Next comes the XDG folder, then .local/share under the home folder, each taken only if
  // it is absolute. Thus "relative/data" with "/home/u" falls back to the home folder, and with an
  // empty home there is no file.
  const Case cases[] = {
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/ditdah/progress.sqlite"},
      {"", "/data", "/home/u", "/data/ditdah/progress.sqlite"},
      {nullptr, "relative/data", "/home/u", "/home/u/.local/share/ditdah/progress.sqlite"},
      {"/tmp/mine.db", "/data", "/home/u", "/tmp/mine.db"},
      {"off", "/data", "/home/u", std::nullopt},
      {nullptr, nullptr, "relhome", std::nullopt},
      {nullptr, "/data", "relhome", "/data/ditdah/progress.sqlite"},
      {nullptr, "relative/data", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto file = practice::progress::progressFile(c.setting, c.xdg, c.home);
    EXPECT_EQ(file ? std::optional(file->string()) : std::nullopt, c.file)
        << (c.setting != nullptr ? c.setting : "unset");
  }
}

// A file whose first page is sound but whose tables are not: it opens, and the first write
// finds it malformed. It goes aside there and then, and the run's answers go on in a new file.
TEST_F(ProgressStoreTest, AFileDamagedPastItsFirstPageIsMovedAsideAtTheFirstFailingWrite) {
  {
    ProgressRecorder before(file);
    before.runStarted({});
    // Enough answers to spread the tables and the index over several pages, which the size check
    // below confirms.
    for (int i = 0; i < 300; ++i) before.answerScored(answer("K", true));
    before.runEnded();
  }
  const auto size = std::filesystem::file_size(file);
  ASSERT_GT(size, 3 * 4096u);
  {
    // Opened for reading as well as writing, because opening for output alone would empty the
    // file.
    std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
    // Leaves the first 4096 bytes alone, so the header stays valid and the file still opens. The
    // rest is overwritten up to the old size, so the length gives nothing away.
    damage.seekp(4096);
    damage << std::string(size - 4096, '\x55');
  }
  ProgressRecorder recorder(file);
  recorder.runStarted({.elementRate = 20,
                       .pauseRate = 10,
                       .toneFrequency = 600,
                       .source = "GROUP",
                       .characters = "KM",
                       .band = ""});
  // Only the third answer is a miss, which gives the 4 hits expected below.
  for (int i = 0; i < 5; ++i) recorder.answerScored(answer("M", i != 2));
  recorder.runEnded();
  // All five are kept, including the one whose write uncovered the damage: it has to be written
  // again to the new file.
  EXPECT_EQ(recorder.answersKept(), 5);
  const std::string note = recorder.afterEndNote();
  EXPECT_EQ(note.rfind("ditdah1: " + file.string() + " was damaged: moved aside to ", 0), 0u) << note;
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), 5);
  EXPECT_EQ(count(file, "SELECT hits FROM runs"), 4);
  // The run started before the damage was found, so its row must be made again in the new file
  // with its characters. Otherwise the answers would belong to no run.
  EXPECT_EQ(count(file, "SELECT count(*) FROM runs WHERE characters = 'KM'"), 1);
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().rfind("progress.damaged-", 0) == 0) {
      ++aside;
      // The same size as before the damage was found: the old file was moved whole, neither cut
      // short nor written to.
      EXPECT_EQ(std::filesystem::file_size(entry.path()), size);
    }
  }
  EXPECT_EQ(aside, 1);
}

// Another program holds a file in rollback-journal mode locked: the open gives up within the
// wait budget, the answers wait in memory without keeping practice waiting, and all are written
// once the lock goes.
TEST_F(ProgressStoreTest, ALockedRollbackJournalFileKeepsPracticeWaitingNoLongerThanTheBudget) {
  {
    ProgressRecorder first(file);
    first.runStarted({});
    first.answerScored(answer("A", true));
    first.runEnded();
  }
  // Held by pointer so that the connection can be closed in the middle of the test.
  auto other = std::make_unique<Database>(file.string(), SQLITE_OPEN_READWRITE);
  // The recorder leaves the file in write-ahead mode, where readers get past a writer. In rollback
  // mode an exclusive transaction shuts out readers too, so even opening the store has to wait.
  other->execute("PRAGMA journal_mode=DELETE");
  other->execute("BEGIN EXCLUSIVE");
  other->execute("INSERT INTO settings VALUES('held', 'by another program')");

  using Clock = std::chrono::steady_clock;
  ProgressRecorder recorder(file);
  double longestMs = 0;
  double totalMs = 0;
  // Measures each call by itself and adds them up. The longest shows a single wait that is too
  // long, the sum shows many waits that are short one by one.
  const auto timed = [&](const std::function<void()>& step) {
    const auto from = Clock::now();
    step();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    longestMs = std::max(longestMs, ms);
    totalMs += ms;
  };
  timed([&] { recorder.runStarted({}); });
  for (int i = 0; i < 20; ++i) timed([&] { recorder.answerScored(answer("B", true)); });
  EXPECT_EQ(recorder.answersKept(), 0);
  // The budget is 300 ms; the rest is slack for a loaded machine, far below the 13 s of
  // fifty retries of a 250 ms timeout.
  EXPECT_LT(longestMs, 600);
  // Start and answers are 21 calls. If each used up the 300 ms budget they would take over 6 s, so
  // this bound holds only if the waiting is done once and not for each answer.
  EXPECT_LT(totalMs, 900);
  other->execute("COMMIT");
  other.reset();
  recorder.answerScored(answer("C", true));
  recorder.runEnded();
  // The 20 answers held in memory and the one just scored. With the first recorder's answer the
  // file has 22.
  EXPECT_EQ(recorder.answersKept(), 21);
  EXPECT_EQ(recorder.afterEndNote(), "");
  EXPECT_EQ(count(file, "SELECT count(*) FROM answers"), 22);
}

// The file and the folders the store makes are the user's alone whatever the umask, and a link
// or a FIFO planted where the file goes is never followed or opened.
TEST_F(ProgressStoreTest, TheStoreIsPrivateAndNeverALinkOrAFifo) {
  // Mask 0 takes no permissions away, so private modes must be asked for explicitly; 022 is a
  // usual setting, and 077 would hide a mode that was too open.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    // The folders have to be made anew under each mask, or the modes of the first round would be
    // checked three times.
    std::filesystem::remove_all(folder / "data");
    const mode_t was = umask(mask);
    {
      ProgressRecorder recorder(file);
      recorder.runStarted({});
      recorder.answerScored(answer("E", true));
      recorder.runEnded();
    }
    // The mask belongs to the whole process, so it is put back before anything else is created or
    // checked.
    umask(was);
    const auto mode = [](const std::filesystem::path& p) {
      return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
    };
    // Read and write for the owner is mode 0600; the folders need 0700, since a folder without the
    // execute bit cannot be entered.
    EXPECT_EQ(mode(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << mask;
    EXPECT_EQ(mode(file.parent_path()), std::filesystem::perms::owner_all) << mask;
    EXPECT_EQ(mode(folder / "data"), std::filesystem::perms::owner_all) << mask;
  }

  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    std::string cause;
  };
  // The target of the planted link. Its text is compared afterwards, so a write through the link
  // would show.
  const std::filesystem::path victim = folder / "victim.txt";
  const std::string victimText(70000, 'v');
  const Case cases[] = {
      {"a symbolic link", [&](const auto& at) { std::filesystem::create_symlink(victim, at); },
       " is a symbolic link, not the store itself"},
      {"a dangling link", [&](const auto& at) { std::filesystem::create_symlink(folder / "nowhere", at); },
       " is a symbolic link, not the store itself"},
      {"a FIFO", [](const auto& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, " is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(victim) << victimText;
    // Removing a link removes the link and not its target. On the first pass this takes away the
    // store left by the loop above, whose folders the cases go on using.
    std::filesystem::remove(file);
    c.plant(file);
    const auto from = std::chrono::steady_clock::now();
    ProgressRecorder recorder(file);
    recorder.runStarted({});
    recorder.answerScored(answer("E", true));
    recorder.runEnded();
    // Opening a FIFO can wait without end for a partner, so the recorder must find out what the
    // path is without blocking on it.
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(1));
    EXPECT_EQ(recorder.afterEndNote(), "ditdah1: answers not kept: " + file.string() + c.cause);
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), victimText);
    // Creating a file through a dangling link would make its target, so the target must still be
    // absent.
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
  }
}

}  // namespace
