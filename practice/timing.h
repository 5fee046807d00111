#pragma once
// The timing and the practice table of one run, prepared by SETTIMING from the setup before
// every run: the code sender's durations in ticks and the characters to practise.

#include <array>

namespace practice {

struct Timing {
  float dotTicks = 0;
  float dashTicks = 0;
  float charPauseTicks = 0;
  float wordPauseTicks = 0;
  int practiceLength = 0;
  std::array<char, 256> practiceTable{};  // positions 1 to practiceLength
};

}  // namespace practice
