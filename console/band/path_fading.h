#pragma once
// QSB as an HF path gives it: the signal arrives by two rays of equal mean strength, the
// second a little later, each scaled and turned by its own slowly wandering complex gain
// (DopplerTap), so the tone's amplitude and phase both move. Their sum fades in the
// Rayleigh manner: about a tenth of the time 10 dB under its mean, a hundredth 20 dB, at
// irregular moments. The tone is narrow, so its quadrature is the tone a quarter of its
// period earlier; both rays' samples come from a short history.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/band/band_conditions.h"
#include "console/band/doppler_tap.h"

namespace console {

class PathFading {
 public:
  PathFading(const Fading& fading, double toneFrequency, double sampleRate, std::uint64_t seed);

  // Replaces `n` samples by what the path makes of them, continuing where the last call ended.
  void apply(float* samples, std::size_t n);

 private:
  // A moment between two samples of the history, as whole samples ago and a fraction.
  struct Ago {
    std::size_t whole = 0;
    double fraction = 0;
  };
  static Ago agoOf(double samples);
  double delayed(const Ago& ago) const {
    const double a = history_[(newest_ - ago.whole) & mask_];
    const double b = history_[(newest_ - ago.whole - 1) & mask_];
    return a + ago.fraction * (b - a);
  }

  DopplerTap first_;
  DopplerTap second_;
  std::vector<float> history_;  // a power of two long
  std::size_t mask_;
  std::size_t newest_ = 0;
  Ago quarterPeriod_;
  Ago delay_;  // the second ray's
  Ago delayAndQuarter_;
};

}  // namespace console
