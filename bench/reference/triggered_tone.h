#pragma once
// What both reference clients write: silence, and a 50 ms 1 kHz tone that starts at the first
// block after each byte on stdin. A client writes one block a millisecond, so a byte waits at
// most that long for its tone.
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

class TriggeredTone {
 public:
  explicit TriggeredTone(int rate) : rate_(rate), block_(static_cast<std::size_t>(rate / 1000)) {}

  // The next block; false once stdin has closed.
  bool next() {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) > 0) {
      char byte = 0;
      if (read(0, &byte, 1) <= 0) return false;
      toneLeft_ = rate_ / 20;
    }
    for (float& x : block_) {
      x = 0;
      if (toneLeft_ > 0) {
        --toneLeft_;
        x = static_cast<float>(0.5 * std::sin(phase_));
        phase_ += 2 * std::numbers::pi * 1000 / rate_;
      }
    }
    return true;
  }
  const std::vector<float>& block() const { return block_; }

 private:
  int rate_;
  std::vector<float> block_;
  long toneLeft_ = 0;
  double phase_ = 0;
};
