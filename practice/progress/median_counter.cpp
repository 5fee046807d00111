/*
 * Keeps a histogram of rounded times and finds the median by adding up the slots until half the
 * values are reached.
 */
#include "practice/progress/median_counter.h"

#include <algorithm>

namespace practice::progress {

void MedianCounter::add(std::int64_t milliseconds) {
  const std::int64_t clamped = std::clamp<std::int64_t>(milliseconds, 0, kLongestMs);
  // Rounds to the nearest step: 14 ms goes to slot 1, 15 ms to slot 2.
  ++counts_[static_cast<size_t>((clamped + kStepMs / 2) / kStepMs)];
  ++count_;
}

int MedianCounter::medianMs() const {
  if (count_ == 0) return -1;
  const std::uint64_t middle = (count_ + 1) / 2;  // the lower middle of an even count
  std::uint64_t seen = 0;
  for (size_t i = 0; i < counts_.size(); ++i) {
    seen += counts_[i];
    if (seen >= middle) return static_cast<int>(i) * kStepMs;
  }
  return kLongestMs;
}

}  // namespace practice::progress
