#pragma once
// randomize / random(): the same sequence for the same seed with every compiler and library.

#include <cstdint>
#include <random>

namespace console {

class RandomSource {
 public:
  void randomize(uint32_t seed) { engine_.seed(seed); }
  // Uniform in [0, 1): the top 24 bits of one draw divided by 2^24.
  float random() { return static_cast<float>(engine_() >> 8) / 16777216.0f; }

 private:
  std::mt19937 engine_;
};

}  // namespace console
