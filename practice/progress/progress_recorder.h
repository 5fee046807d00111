#pragma once
// The answers of keyboard response mode kept in the progress database. Each answer is committed
// on the program's thread as it is scored: a prepared insert in WAL mode without waiting for
// the disk costs tens of microseconds, before the next character is queued, and a process
// killed a moment later still has it in the file. The file opens when the first run with
// answers starts; a thread of its own keeps the write-ahead log short (wal_checkpointer.h). When it cannot be
// opened or written, practice goes on: answers the file could not take wait in memory and are tried again
// with the next answer and at the run's end; what is still unwritten then is counted, and one line after
// the program ends says what happened. Each write (and the open) waits for another program's lock
// at most kStoreWaitBudget in all (wait_budget.h); after a wait that ran out, later answers do not
// wait at all until a write gets through again (the run's end waits once more). A file locked when
// it is first opened is opened again with later answers. A file found damaged by a write is moved
// aside and the answers go on in a new one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "practice/answer_recorder.h"
#include "practice/progress/sqlite_database.h"
#include "practice/progress/wait_budget.h"
#include "practice/progress/wal_checkpointer.h"

namespace practice::progress {

class ProgressRecorder final : public AnswerRecorder {
 public:
  // `wallClock`: seconds since 1970; the system clock unless a test gives another.
  explicit ProgressRecorder(std::filesystem::path file, std::function<double()> wallClock = {});
  ~ProgressRecorder() override;

  void runStarted(const RunDescription& run) override;
  void answerScored(const ScoredAnswer& answer) override;
  void runEnded() override;

  // One line for after the program ends ("" when all went well).
  std::string afterEndNote() const;
  std::int64_t answersKept() const { return kept_; }
  // A run of this source ("COURSE", "WEAK", ...) has answers kept.
  bool keptRunFrom(const std::string& source) const { return keptSources_.contains(source); }
  int checkpoints() const { return checkpointer_ ? checkpointer_->checkpoints() : 0; }

 private:
  struct PendingAnswer {
    ScoredAnswer answer;
    double at = 0;
  };
  void open();
  void close();
  bool writePending(bool mayWait);
  bool writeOnce();
  void noteFailure(const std::string& what);

  std::filesystem::path file_;
  std::function<double()> wallClock_;
  std::unique_ptr<Database> db_;  // before the statements: they are finalized first
  std::unique_ptr<Statement> insertRun_;
  std::unique_ptr<Statement> insertAnswer_;
  std::unique_ptr<Statement> updateRun_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // started with the file, stopped before it closes
  bool openTried_ = false;
  bool openFailedBusy_ = false;  // opened again with the next answer
  WaitBudget budget_;
  bool lockHeldTooLong_ = false;
  std::set<std::string> keptSources_;

  RunDescription run_;
  bool inRun_ = false;
  double runStartedAt_ = 0;
  std::int64_t runId_ = 0;  // 0 until the run's row is written
  std::int64_t runHits_ = 0;
  std::int64_t runMisses_ = 0;
  std::vector<PendingAnswer> pending_;

  std::int64_t kept_ = 0;
  std::int64_t lost_ = 0;
  std::string failure_;  // the first failure, in SQLite's or the system's words
  bool failureNamesFile_ = false;
  std::filesystem::path movedAsideTo_;
};

}  // namespace practice::progress
