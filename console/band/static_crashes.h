#pragma once
// QRN: atmospheric static from distant lightning, as bursts of broadband noise at random
// moments (on average kCrashesPerSecond, each independent of the last), each rising within
// half a millisecond and dying away over some milliseconds to tens of them. A crash's peak
// power lies within 3 dB either side of the level asked for. Added before the receiver's
// filter like the band's noise, so a narrow filter rings with it as a real one does.

#include <cstdint>

#include "console/band/gaussian_noise.h"

namespace console {

class StaticCrashes {
 public:
  static constexpr double kCrashesPerSecond = 2;

  // `peakDeviation`: the standard deviation per sample of a typical crash at its peak.
  StaticCrashes(double peakDeviation, double sampleRate, std::uint64_t seed);

  double next() {
    if (--untilNext_ <= 0) begin();
    if (attackLeft_ > 0) {
      --attackLeft_;
      amplitude_ += attackStep_;
    } else if (amplitude_ > floor_) {
      amplitude_ *= decay_;
    } else {
      return 0;
    }
    return amplitude_ * noise_.next();
  }

 private:
  void begin();

  GaussianNoise noise_;
  GaussianNoise draw_;  // when crashes come and what they are like
  double peak_;
  double sampleRate_;
  double floor_;  // below this a crash is over
  std::int64_t untilNext_ = 0;
  std::int64_t attackLeft_ = 0;
  double attackStep_ = 0;
  double decay_ = 0;
  double amplitude_ = 0;
};

}  // namespace console
