#include "console/band/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace console {
namespace {

constexpr double kAttackSeconds = 0.0005;
// The amplitude's time constant: from a sharp click to a long crackle.
constexpr double kShortestDecay = 0.005;
constexpr double kLongestDecay = 0.030;
constexpr double kSpreadDb = 3;

}  // namespace

StaticCrashes::StaticCrashes(double peakDeviation, double sampleRate, std::uint64_t seed)
    : noise_(seed),
      draw_(seed ^ 0x6372617368657321ULL),
      peak_(peakDeviation),
      sampleRate_(sampleRate),
      floor_(peakDeviation * 1e-4) {
  untilNext_ = std::max<std::int64_t>(
      1, std::llround(-std::log(1 - draw_.uniform()) / kCrashesPerSecond * sampleRate_));
}

// A new crash: its peak, how fast it dies away, and when the one after it comes.
void StaticCrashes::begin() {
  const double peak = peak_ * std::pow(10.0, kSpreadDb * (2 * draw_.uniform() - 1) / 20);
  const double decay = kShortestDecay + (kLongestDecay - kShortestDecay) * draw_.uniform();
  untilNext_ = std::max<std::int64_t>(
      1, std::llround(-std::log(1 - draw_.uniform()) / kCrashesPerSecond * sampleRate_));
  attackLeft_ = std::max<std::int64_t>(1, std::llround(kAttackSeconds * sampleRate_));
  // A crash on the tail of another rises from where that one is.
  attackStep_ = std::max(0.0, peak - amplitude_) / static_cast<double>(attackLeft_);
  decay_ = std::exp(-1 / (decay * sampleRate_));
}

}  // namespace console
