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
  double delayed(double samplesAgo) const;

  DopplerTap first_;
  DopplerTap second_;
  std::vector<float> history_;  // a power of two long
  std::size_t mask_;
  std::size_t newest_ = 0;
  double quarterPeriod_;  // in samples
  double delay_;          // the second ray's, in samples
};

}  // namespace console
