#include "practice/progress/wal_checkpointer.h"

#include <memory>

#include "console/thread_name.h"
#include "practice/progress/sqlite_database.h"

namespace practice::progress {

WalCheckpointer::WalCheckpointer(std::filesystem::path file)
    : file_(std::move(file)), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    console::MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WalCheckpointer::committed() {
  {
    console::MutexLock lock(mutex_);
    if (++commitsSince_ < kCommitsBetween) return;
    commitsSince_ = 0;
    due_ = true;
  }
  wake_.notify_one();
}

int WalCheckpointer::checkpoints() const {
  console::MutexLock lock(mutex_);
  return checkpoints_;
}

void WalCheckpointer::run() {
  console::nameThisThread("ditdah-wal");
  std::unique_ptr<Database> db;
  console::MutexLock lock(mutex_);
  for (;;) {
    wake_.wait(lock.waitable(), [this]() REQUIRES(mutex_) { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    lock.unlock();
    try {
      if (!db) {
        db = std::make_unique<Database>(file_.string(), SQLITE_OPEN_READWRITE);
        db->integer("PRAGMA journal_mode");  // a connection knows the log only once it has read
      }
      // PASSIVE: copies what it can and gives way to everyone; a failure only leaves the log
      // longer until the next one (or the end of the run).
      sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (const SqliteError&) {
      db.reset();
    }
    lock.lock();
    ++checkpoints_;
  }
}

}  // namespace practice::progress
