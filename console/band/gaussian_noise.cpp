#include "console/band/gaussian_noise.h"

namespace console {
namespace {

// The ziggurat of 128 layers of equal area under exp(-x^2 / 2): where its base layer
// ends, and that area.
constexpr double kTailStart = 3.442619855899;
constexpr double kLayerArea = 9.91256303526217e-3;
constexpr double kScale = 2147483648.0;  // 2^31

}  // namespace

GaussianNoise::GaussianNoise(std::uint64_t seed) {
  for (std::uint64_t& word : state_) {
    seed += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    word = z ^ (z >> 31);
  }
  double x = kTailStart;
  const double tailDensity = std::exp(-0.5 * x * x);
  const double base = kLayerArea / tailDensity;  // the base layer's width, tail included
  edge_[0] = static_cast<std::uint32_t>(x / base * kScale);
  edge_[1] = 0;
  width_[0] = base / kScale;
  width_[kLayers - 1] = x / kScale;
  density_[0] = 1;
  density_[kLayers - 1] = tailDensity;
  for (std::size_t i = kLayers - 2; i >= 1; --i) {
    const double inner = std::sqrt(-2 * std::log(kLayerArea / x + std::exp(-0.5 * x * x)));
    edge_[i + 1] = static_cast<std::uint32_t>(inner / x * kScale);
    x = inner;
    density_[i] = std::exp(-0.5 * x * x);
    width_[i] = x / kScale;
  }
}

double GaussianNoise::outsideTheCore(std::int32_t value, std::size_t layer) {
  for (;;) {
    const double x = value * width_[layer];
    if (layer == 0) {
      // The tail beyond the base layer, by Marsaglia's exact method.
      double tail = 0;
      double y = 0;
      do {
        tail = -std::log(1 - uniform()) / kTailStart;
        y = -std::log(1 - uniform());
      } while (y + y < tail * tail);
      return value > 0 ? kTailStart + tail : -kTailStart - tail;
    }
    // Between the layer's rectangle and the curve: keep x where it lies under the curve.
    if (density_[layer] + uniform() * (density_[layer - 1] - density_[layer]) < std::exp(-0.5 * x * x)) {
      return x;
    }
    const std::uint64_t word = nextWord();
    layer = word & (kLayers - 1);
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 32));
    if (static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(value))) < edge_[layer]) {
      return value * width_[layer];
    }
  }
}

}  // namespace console
