/*
 * Turns random fades into a moving gain and multiplies it onto the samples in place. The sample
 * loop works in 64-sample steps, draws a new fade when the current one has run out, and
 * interpolates between the gains at the step's two ends. Position, fade and gains carry over
 * between calls, so block sizes do not change the envelope.
 */
#include "console/band/fading_envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace console {

FadingEnvelope::FadingEnvelope(const Fading& fading, double sampleRate, std::uint64_t seed)
    : depth_(fading.depthDb), periodSamples_(fading.periodSeconds * sampleRate), random_(seed) {
  // Has to come first, since the start below is a fraction of the length drawn here.
  nextFade();
  // The run begins anywhere in a fade, not always at full strength.
  fadeStart_ = -static_cast<std::int64_t>(random_.uniform() * fadeLength_);
}

void FadingEnvelope::nextFade() {
  fadeLength_ = periodSamples_ * (0.5 + random_.uniform());
  troughAt_ = 1.0 / 3 + random_.uniform() / 3;
}

double FadingEnvelope::levelDbAt(std::int64_t sample) const {
  const double x = static_cast<double>(sample - fadeStart_) / fadeLength_;
  // Runs from 0 to 1 at the trough and on to 2 at the end. With depth 20 and trough 0.4, x = 0.2
  // gives 0.5 and -10 dB, x = 0.4 gives 1 and -20 dB.
  const double down = x < troughAt_ ? x / troughAt_ : 1 + (x - troughAt_) / (1 - troughAt_);
  return -depth_ * (1 - std::cos(std::numbers::pi * down)) / 2;
}

void FadingEnvelope::apply(float* samples, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    // Steps sit on multiples of 64 of the running position: at position 100 the step is 64, and 28
    // samples of it are left.
    const std::int64_t step = position_ - position_ % kStep;
    if (step != gainFrom_) {
      while (static_cast<double>(step - fadeStart_) >= fadeLength_) {
        fadeStart_ += static_cast<std::int64_t>(fadeLength_);
        nextFade();
      }
      gainFrom_ = step;
      gainStart_ = std::pow(10.0, levelDbAt(step) / 20);
      const double gainEnd = std::pow(10.0, levelDbAt(step + kStep) / 20);
      gainSlope_ = (gainEnd - gainStart_) / kStep;
    }
    const auto run = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(n - i), step + kStep - position_));
    const auto offset = static_cast<double>(position_ - step);
    for (std::size_t j = 0; j < run; ++j) {
      samples[i + j] =
          static_cast<float>(samples[i + j] * (gainStart_ + gainSlope_ * (offset + static_cast<double>(j))));
    }
    i += run;
    position_ += static_cast<std::int64_t>(run);
  }
}

}  // namespace console
