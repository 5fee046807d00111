#pragma once
// One ray's gain on an HF path: a complex Gaussian process whose power spectrum is a
// Gaussian of the given Doppler spread (twice its standard deviation), as ionospheric
// channels are modelled. White complex noise through a Gaussian impulse response, computed
// at a rate a few times the spread and interpolated in between, so a sample costs two
// additions. Its magnitude is Rayleigh, its phase uniform.

#include <array>
#include <complex>
#include <cstdint>

#include "console/band/gaussian_noise.h"

namespace console {

class DopplerTap {
 public:
  // `power` is the mean squared magnitude.
  DopplerTap(double dopplerHz, double power, double sampleRate, std::uint64_t seed);

  std::complex<double> next() {
    if (left_ == 0) advance();
    --left_;
    const std::complex<double> g = value_;
    value_ += slope_;
    return g;
  }

 private:
  static constexpr int kTaps = 25;  // the impulse response over +-4 standard deviations
  void advance();

  GaussianNoise white_;
  std::array<double, kTaps> response_{};
  std::array<std::complex<double>, kTaps> history_{};  // white input, oldest first
  std::size_t oldest_ = 0;
  std::int64_t stepSamples_ = 1;  // audio samples between two computed values
  std::int64_t left_ = 0;         // samples before the next computed value
  std::complex<double> target_;   // the next computed value
  std::complex<double> value_;
  std::complex<double> slope_;
};

}  // namespace console
