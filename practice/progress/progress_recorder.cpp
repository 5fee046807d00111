/*
 * Queues scored answers and commits them to the database in transactions. runStarted tries to open
 * the file the first time and resets the run's counts; answerScored stamps an answer, queues it
 * and has writePending try the whole queue. runEnded makes the last try, counts what is left as
 * lost and empties the queue, so one run's answers never reach the next. Database failures caught
 * on the way become text in failure_, which afterEndNote puts into its line.
 */
#include "practice/progress/progress_recorder.h"

#include <chrono>
#include <cmath>

#include "practice/progress/progress_database.h"
#include "practice/progress/store_file.h"

namespace practice::progress {

namespace {
double systemSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

ProgressRecorder::ProgressRecorder(std::filesystem::path file, std::function<double()> wallClock)
    : file_(std::move(file)), wallClock_(wallClock ? std::move(wallClock) : systemSeconds) {}

ProgressRecorder::~ProgressRecorder() {
  // A run still going when the recorder is destroyed gets its last try at writing here, while the
  // database is still open.
  if (inRun_) runEnded();
  checkpointer_.reset();
}

void ProgressRecorder::open() {
  openTried_ = true;
  // Cleared before each attempt, so it stays set only when this attempt met a lock. A failure of
  // another kind ends the retries in writePending.
  openFailedBusy_ = false;
  try {
    OpenedDatabase opened = openProgressDatabase(file_, budget_);
    if (!opened.movedAsideTo.empty()) movedAsideTo_ = opened.movedAsideTo;
    // Checkpoints copy the journal into the file and wait for the disk: never on this thread
    // between an answer and the next character, but on the checkpointer's and at a run's end.
    opened.db->execute("PRAGMA wal_autocheckpoint=0");
    // ?1 is bound once and fills both started and ended, so a new row is complete before
    // updateRun_ moves its end.
    insertRun_ = std::make_unique<Statement>(
        *opened.db,
        "INSERT INTO runs(started, ended, element_rate, pause_rate, tone, source, characters, band)"
        " VALUES(?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insertAnswer_ = std::make_unique<Statement>(
        *opened.db,
        "INSERT INTO answers(run_id, answered, sent, typed, hit, repetition, tab_presses, recognition_ms)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    updateRun_ = std::make_unique<Statement>(*opened.db,
                                             "UPDATE runs SET ended = ?, hits = ?, misses = ? WHERE id = ?");
    db_ = std::move(opened.db);
    checkpointer_ = std::make_unique<WalCheckpointer>(file_);
  } catch (const SqliteError& error) {
    close();
    openFailedBusy_ = error.busy();
    lockHeldTooLong_ = error.busy();
    noteFailure(failureCause(error, file_));
  } catch (const StoreFileError& error) {
    close();
    noteFailure(error.what());
    failureNamesFile_ = true;
  } catch (const std::filesystem::filesystem_error& error) {
    close();
    noteFailure(error.code().message());
  }
}

void ProgressRecorder::close() {
  checkpointer_.reset();
  insertRun_.reset();
  insertAnswer_.reset();
  updateRun_.reset();
  db_.reset();
}

void ProgressRecorder::noteFailure(const std::string& what) {
  // Later failures are often consequences of the first, so only the first is kept.
  if (failure_.empty()) failure_ = what;
}

void ProgressRecorder::runStarted(const RunDescription& run) {
  // The earlier run is closed while run_ still describes it; otherwise its waiting answers would
  // be written under the new run.
  if (inRun_) runEnded();
  if (!openTried_) open();
  run_ = run;
  inRun_ = true;
  runStartedAt_ = wallClock_();
  runId_ = 0;
  runHits_ = 0;
  runMisses_ = 0;
}

void ProgressRecorder::answerScored(const ScoredAnswer& answer) {
  if (!inRun_) return;
  // The time is taken at scoring, so an answer written only after a lock has gone still carries
  // the moment it was given.
  pending_.push_back({answer, wallClock_()});
  writePending(!lockHeldTooLong_);
}

void ProgressRecorder::runEnded() {
  if (!inRun_) return;
  writePending(true);
  lost_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
  inRun_ = false;
  // A passive checkpoint waits for neither readers nor writers. Its result is ignored because
  // whatever it could not copy stays valid in the log.
  if (db_) sqlite3_wal_checkpoint_v2(db_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool ProgressRecorder::writePending(bool mayWait) {
  // A budget of zero makes a held lock fail at once instead of delaying the next character.
  budget_.renew(mayWait ? kStoreWaitBudget : std::chrono::milliseconds(0));
  if (!db_ && openFailedBusy_) open();  // the lock may have gone; the budget says how long to wait
  if (!db_) return false;
  if (runId_ == 0 && pending_.empty()) return true;  // a run without answers leaves no row
  try {
    return writeOnce();
  } catch (const SqliteError& error) {
    // The error may have come from BEGIN itself, with no transaction to undo; the rollback then
    // fails without effect, so its result is ignored.
    sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (!error.damaged()) {
      lockHeldTooLong_ = error.busy();
      noteFailure(failureCause(error, file_));
      return false;
    }
  }
  // Damaged past the pages the open read: every later write would fail the same way. The file
  // goes aside, and this run's answers start again in a new one.
  close();
  try {
    movedAsideTo_ = moveAside(file_);
  } catch (const std::filesystem::filesystem_error& error) {
    noteFailure("the file is damaged and cannot be moved aside: " + error.code().message());
    return false;
  }
  open();
  if (!db_) return false;
  // The new file has no row for this run, so one is inserted again, and its hits and misses count
  // only the answers written there.
  runId_ = 0;
  runHits_ = 0;
  runMisses_ = 0;
  try {
    return writeOnce();
  } catch (const SqliteError& error) {
    sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    noteFailure(failureCause(error, file_));
    return false;
  }
}

bool ProgressRecorder::writeOnce() {
  // Works on copies: the members change only after COMMIT. If the second of three inserts fails,
  // the rollback also removes a run row just inserted, runId_ is still 0 and all three answers
  // stay queued for the next try.
  std::int64_t runId = runId_;
  std::int64_t hits = runHits_;
  std::int64_t misses = runMisses_;
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
  // not halfway through the inserts.
  db_->execute("BEGIN IMMEDIATE");
  if (runId == 0) {
    insertRun_->bind(1, runStartedAt_)
        .bind(2, std::int64_t{run_.elementRate})
        .bind(3, std::int64_t{run_.pauseRate})
        .bind(4, std::int64_t{run_.toneFrequency})
        .bind(5, run_.source)
        .bind(6, run_.characters)
        .bind(7, run_.band)
        .run();
    // Read before the answers go in, since their inserts change the last row id.
    runId = db_->lastInsertRowid();
  }
  for (const PendingAnswer& pending : pending_) {
    const ScoredAnswer& a = pending.answer;
    insertAnswer_->bind(1, runId)
        .bind(2, pending.at)
        .bind(3, a.sent)
        .bind(4, a.typed)
        .bind(5, std::int64_t{a.hit ? 1 : 0})
        .bind(6, std::int64_t{a.repetition ? 1 : 0})
        .bind(7, std::int64_t{a.tabPresses})
        .bind(8, static_cast<std::int64_t>(std::llround(a.recognitionSeconds * 1000)))
        .run();
    (a.hit ? hits : misses) += 1;
  }
  // With an empty queue, as at the end of a run whose answers all got through, the run ends now;
  // otherwise it ends with its latest answer.
  updateRun_->bind(1, pending_.empty() ? wallClock_() : pending_.back().at)
      .bind(2, hits)
      .bind(3, misses)
      .bind(4, runId)
      .run();
  db_->execute("COMMIT");
  lockHeldTooLong_ = false;
  kept_ += static_cast<std::int64_t>(pending_.size());
  if (!pending_.empty()) keptSources_.insert(run_.source);
  pending_.clear();
  checkpointer_->committed();
  runId_ = runId;
  runHits_ = hits;
  runMisses_ = misses;
  return true;
}

std::string ProgressRecorder::afterEndNote() const {
  std::string note;
  if (!movedAsideTo_.empty()) {
    note = "ditdah1: " + file_.string() + " was damaged: moved aside to " + movedAsideTo_.string() +
           ", a new one started";
  }
  // With no database open and nothing ever kept, the cause is given without a count. In other
  // cases the note appears only if answers were lost, with their number.
  if (!db_ && openTried_ && kept_ == 0) {
    if (!note.empty()) note += "; ";
    note += failureNamesFile_ ? "ditdah1: answers not kept: " + failure_
                              : "ditdah1: answers not kept: cannot open " + file_.string() + ": " + failure_;
  } else if (lost_ > 0) {
    if (!note.empty()) note += "; ";
    note += "ditdah1: " + std::to_string(lost_) + (lost_ == 1 ? " answer" : " answers") + " not kept in " +
            file_.string() + ": " + failure_;
  }
  return note;
}

}  // namespace practice::progress
