#include "console/band/band_pass_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace console {
namespace {

using Complex = std::complex<double>;

}  // namespace

// The analog prototype's pole pair of a 2nd-order Butterworth low-pass, moved to a band-pass
// between the pre-warped edges (each low-pass pole gives two), then mapped to the z-plane by
// the bilinear transform. Each conjugate pair of poles makes one section with its zeros at
// z = 1 and z = -1 (the band-pass's zeros at s = 0 and at infinity).
BandPassFilter::BandPassFilter(double centre, double width, double sampleRate) : sampleRate_(sampleRate) {
  const double nyquist = sampleRate / 2;
  // A tone this close to the Nyquist frequency is not heard anyway (the synthesizer keeps it
  // silent); the filter stays where it can be designed.
  centre = std::min(centre, 0.9 * nyquist);
  lowEdge_ = -width / 2 + std::sqrt(width * width / 4 + centre * centre);
  highEdge_ = std::min(lowEdge_ + width, nyquist * 0.98);
  const double k = 2 * sampleRate;
  const auto prewarp = [&](double f) { return k * std::tan(std::numbers::pi * f / sampleRate); };
  const double w1 = prewarp(lowEdge_);
  const double w2 = prewarp(highEdge_);
  const double w0 = std::sqrt(w1 * w2);
  const double bandwidth = w2 - w1;

  const Complex lowPassPole = std::polar(1.0, 3 * std::numbers::pi / 4);
  const Complex half = lowPassPole * bandwidth / 2.0;
  const Complex root = std::sqrt(half * half - w0 * w0);
  const std::array<Complex, 2> analogPoles{half + root, half - root};
  for (std::size_t i = 0; i < 2; ++i) {
    const Complex z = (k + analogPoles[i]) / (k - analogPoles[i]);
    sections_[i].a1 = -2 * z.real();
    sections_[i].a2 = std::norm(z);
  }
  gain_ = 1 / magnitudeAt(centre);
}

double BandPassFilter::magnitudeAt(double frequency) const {
  const Complex z = std::polar(1.0, 2 * std::numbers::pi * frequency / sampleRate_);
  const Complex zi = 1.0 / z;
  Complex h = gain_;
  for (const Section& s : sections_) {
    h *= (s.b0 + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
  }
  return std::abs(h);
}

double BandPassFilter::powerBetween(double from, double to) const {
  constexpr int kSteps = 4096;
  const double step = (to - from) / kSteps;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double m = magnitudeAt(from + (i + 0.5) * step);
    sum += m * m;
  }
  return sum * step;
}

}  // namespace console
