#pragma once
// The answers of keyboard response mode kept in the progress database. Each answer is committed
// on the program's thread as it is scored: a prepared insert in WAL mode without waiting for
// the disk costs tens of microseconds, before the next character is queued, and a process
// killed a moment later still has it in the file. The file opens when the first run with
// answers starts; a thread of its own keeps the write-ahead log short (wal_checkpointer.h). When it cannot be
// opened or written, practice goes on: answers the file could not take wait in memory and are tried again
// (without waiting for a lock) with the next answer and at the run's end; what is still unwritten then is
// counted, and one line after the program ends says what happened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "practice/answer_recorder.h"
#include "practice/progress/sqlite_database.h"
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
  int checkpoints() const { return checkpointer_ ? checkpointer_->checkpoints() : 0; }

 private:
  struct PendingAnswer {
    ScoredAnswer answer;
    double at = 0;
  };
  void open();
  bool writePending(bool waitForLock);
  void noteFailure(const std::string& what);

  std::filesystem::path file_;
  std::function<double()> wallClock_;
  std::unique_ptr<Database> db_;  // before the statements: they are finalized first
  std::unique_ptr<Statement> insertRun_;
  std::unique_ptr<Statement> insertAnswer_;
  std::unique_ptr<Statement> updateRun_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // started with the file, stopped before it closes
  bool openTried_ = false;

  RunDescription run_;
  bool inRun_ = false;
  double runStartedAt_ = 0;
  std::int64_t runId_ = 0;  // 0 until the run's row is written
  std::int64_t runHits_ = 0;
  std::int64_t runMisses_ = 0;
  std::vector<PendingAnswer> pending_;
  bool lockWasBusy_ = false;

  std::int64_t kept_ = 0;
  std::int64_t lost_ = 0;
  std::string failure_;  // the first failure, in SQLite's or the system's words
  std::filesystem::path movedAsideTo_;
};

}  // namespace practice::progress
