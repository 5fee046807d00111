/*
 * Spends a WaitBudget in short sleeps, each answer telling the caller whether to try again.
 */
#include "practice/progress/wait_budget.h"

#include <algorithm>
#include <thread>

namespace practice::progress {

bool WaitBudget::wait() {
  if (spent()) return false;
  const auto step = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(5), left_);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(step);
  // Takes off the measured time, as a sleep can overrun; left_ may go below zero, which spent()
  // allows for.
  left_ -= std::chrono::steady_clock::now() - from;
  return true;
}

int WaitBudget::busyHandler(void* budget, int /*attempt*/) {
  // Nonzero makes SQLite try the lock again, 0 makes it give up with SQLITE_BUSY.
  return static_cast<WaitBudget*>(budget)->wait() ? 1 : 0;
}

}  // namespace practice::progress
