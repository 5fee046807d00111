#pragma once
// Keeps the progress file's write-ahead log short without making the program wait: the
// program's own connection never checkpoints (a checkpoint copies pages into the file and waits
// for the disk), and this thread, on a connection of its own, does so every so many commits.
// In WAL mode a checkpoint and a commit do not wait for each other.

#include <condition_variable>
#include <filesystem>
#include <thread>

#include "console/annotated_mutex.h"

namespace practice::progress {

class WalCheckpointer {
 public:
  static constexpr int kCommitsBetween = 200;

  explicit WalCheckpointer(std::filesystem::path file);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // After each commit: cheap, never waits for a checkpoint.
  void committed() EXCLUDES(mutex_);
  int checkpoints() const EXCLUDES(mutex_);

 private:
  void run() EXCLUDES(mutex_);

  std::filesystem::path file_;
  mutable console::Mutex mutex_;
  std::condition_variable wake_;
  int commitsSince_ GUARDED_BY(mutex_) = 0;
  bool due_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  int checkpoints_ GUARDED_BY(mutex_) = 0;
  std::thread thread_;  // named "ditdah-wal"; joined by the destructor
};

}  // namespace practice::progress
