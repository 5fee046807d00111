#pragma once
// How long the store may keep practice waiting, in all: every wait of one step (an open, a
// write) for another program's lock, SQLite's busy handler and a retried open alike, draws on
// one budget, so however many retries it takes, the step waits no longer than the budget.

#include <sqlite3.h>

#include <chrono>

namespace practice::progress {

inline constexpr std::chrono::milliseconds kStoreWaitBudget{300};

class WaitBudget {
 public:
  explicit WaitBudget(std::chrono::milliseconds total = kStoreWaitBudget) : left_(total) {}
  void renew(std::chrono::milliseconds total = kStoreWaitBudget) { left_ = total; }
  bool spent() const { return left_ <= std::chrono::steady_clock::duration::zero(); }
  std::chrono::steady_clock::duration left() const { return left_; }
  // Sleeps a short step (never past the budget) and counts it; false when nothing is left.
  bool wait();
  // SQLite's busy handler drawing on `budget` (a WaitBudget*).
  static int busyHandler(void* budget, int attempt);

 private:
  std::chrono::steady_clock::duration left_;
};

}  // namespace practice::progress
