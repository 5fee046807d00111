#pragma once
// White Gaussian noise of unit variance from a seed: the same seed gives the same samples on
// every machine. Uniform words from xoshiro256+ (seeded through splitmix64); normals by
// Marsaglia and Tsang's ziggurat, which needs one table look-up and one multiplication for
// nearly every sample and falls back to exact rejection in the rest.

#include <array>
#include <cmath>
#include <cstdint>

namespace console {

class GaussianNoise {
 public:
  explicit GaussianNoise(std::uint64_t seed);

  // Uniform in [0, 1), 53 bits.
  double uniform() { return static_cast<double>(nextWord() >> 11) * 0x1.0p-53; }

  double next() {
    const std::uint64_t word = nextWord();
    const std::size_t layer = word & (kLayers - 1);
    const auto signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 32));
    if (static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(signedValue))) < edge_[layer]) {
      return signedValue * width_[layer];
    }
    return outsideTheCore(signedValue, layer);
  }

 private:
  static constexpr std::size_t kLayers = 128;
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t nextWord() {
    const std::uint64_t result = state_[0] + state_[3];
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }
  double outsideTheCore(std::int32_t value, std::size_t layer);

  std::array<std::uint64_t, 4> state_{};
  // Per layer: the bound under which a draw lies inside the rectangle, the scale from a
  // 32-bit draw to x, and the density at the layer's edge.
  std::array<std::uint32_t, kLayers> edge_{};
  std::array<double, kLayers> width_{};
  std::array<double, kLayers> density_{};
};

}  // namespace console
