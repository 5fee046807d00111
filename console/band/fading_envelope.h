#pragma once
// QSB: the signal's strength wandering between full and `depth` dB under it. Each fade goes
// down and back up along a raised cosine in dB (no corner anywhere), its length drawn from
// half to one and a half times the period and its lowest point from a third to two thirds
// of the way, so no two fades are alike.

#include <cstddef>
#include <cstdint>

#include "console/band/band_conditions.h"
#include "console/band/gaussian_noise.h"

namespace console {

class FadingEnvelope {
 public:
  FadingEnvelope(const Fading& fading, double sampleRate, std::uint64_t seed);

  // Multiplies `n` samples by the envelope, continuing where the last call ended.
  void apply(float* samples, std::size_t n);
  // The envelope in dB at the next sample (0 at full strength).
  double levelDbNow() const { return levelDbAt(position_); }

 private:
  // The gain is exact every kStep samples and interpolated between, which is far finer than
  // any fade and costs no exponential per sample.
  static constexpr std::int64_t kStep = 64;
  double levelDbAt(std::int64_t sample) const;
  void nextFade();

  double depth_;
  double periodSamples_;
  GaussianNoise random_;
  std::int64_t position_ = 0;
  std::int64_t fadeStart_ = 0;  // may lie before sample 0: the first fade is entered midway
  double fadeLength_ = 1;
  double troughAt_ = 0.5;       // fraction of the fade
  std::int64_t gainFrom_ = -1;  // the step whose gains are known
  double gainStart_ = 1;
  double gainSlope_ = 0;
};

}  // namespace console
