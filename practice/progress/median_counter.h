#pragma once
// The median of recognition times without keeping them: a count per 10 ms up to 5 s (slower
// answers count as 5 s), so a year of answers takes no more memory than a day's.

#include <array>
#include <cstdint>

namespace practice::progress {

class MedianCounter {
 public:
  static constexpr int kStepMs = 10;
  static constexpr int kLongestMs = 5000;

  void add(std::int64_t milliseconds);
  bool empty() const { return count_ == 0; }
  // The median to the nearest step; -1 without values.
  int medianMs() const;

 private:
  std::array<std::uint32_t, kLongestMs / kStepMs + 1> counts_{};
  std::uint64_t count_ = 0;
};

}  // namespace practice::progress
