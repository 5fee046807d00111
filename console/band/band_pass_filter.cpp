#include "console/band/band_pass_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>
#include <utility>

namespace console {
namespace {

using Complex = std::complex<double>;

// Where the prototype's squared magnitude 1 / (1 + x^16) is a quarter: its -6 dB point.
const double kSixDbPoint = std::pow(3.0, 1.0 / (2.0 * BandPassFilter::kPrototypePoles));

}  // namespace

// The analog prototype's poles, each moved to a pair of band-pass poles around the
// pre-warped centre, then mapped to the z-plane by the bilinear transform. Each conjugate
// pair makes one section with its zeros at z = 1 and z = -1 (the band-pass's zeros at s = 0
// and at infinity). The analog width is searched so the digital -6 dB edges lie `width`
// apart: the pre-warping stretches them a little, more at low sample rates.
BandPassFilter::BandPassFilter(double centre, double width, double sampleRate) : sampleRate_(sampleRate) {
  const double nyquist = sampleRate / 2;
  // A tone this close to the Nyquist frequency is not heard anyway (the synthesizer keeps it
  // silent); the filter stays where it can be designed.
  centre = std::min(centre, 0.9 * nyquist);
  const double k = 2 * sampleRate;
  const double w0 = k * std::tan(std::numbers::pi * centre / sampleRate);
  const auto digital = [&](double w) { return std::atan(w / k) * sampleRate / std::numbers::pi; };
  const auto edges = [&](double analogWidth) {
    const double low = -analogWidth / 2 + std::sqrt(analogWidth * analogWidth / 4 + w0 * w0);
    return std::pair{digital(low), digital(low + analogWidth)};
  };
  double below = 0;
  double above = 2 * std::numbers::pi * width;
  while (edges(above).second - edges(above).first < width && edges(above).second < 0.98 * nyquist) above *= 2;
  for (int i = 0; i < 60; ++i) {
    const double middle = (below + above) / 2;
    const auto [low, high] = edges(middle);
    (high - low < width && high < 0.98 * nyquist ? below : above) = middle;
  }
  std::tie(lowEdge_, highEdge_) = edges(below);
  design(w0, below / kSixDbPoint);
}

void BandPassFilter::design(double w0, double bandwidth) {
  const double k = 2 * sampleRate_;
  std::size_t section = 0;
  for (std::size_t i = 0; i < kPrototypePoles / 2; ++i) {
    // The prototype's poles in the upper left quarter; their conjugates give the rest.
    const Complex lowPassPole =
        std::polar(1.0, std::numbers::pi / 2 + std::numbers::pi * static_cast<double>(2 * i + 1) /
                                                   static_cast<double>(2 * kPrototypePoles));
    const Complex half = lowPassPole * bandwidth / 2.0;
    const Complex root = std::sqrt(half * half - w0 * w0);
    for (const Complex pole : {half + root, half - root}) {
      const Complex z = (k + pole) / (k - pole);
      a1_[section / 4][static_cast<int>(section % 4)] = -2 * z.real();
      a2_[section / 4][static_cast<int>(section % 4)] = std::norm(z);
      ++section;
    }
  }
  gain_ = 1;
  gain_ = 1 / magnitudeAt(std::atan(w0 / k) * sampleRate_ / std::numbers::pi);
}

double BandPassFilter::magnitudeAt(double frequency) const {
  const Complex z = std::polar(1.0, 2 * std::numbers::pi * frequency / sampleRate_);
  const Complex zi = 1.0 / z;
  Complex h = gain_;
  for (std::size_t k = 0; k < kPrototypePoles; ++k) {
    const double a1 = a1_[k / 4][static_cast<int>(k % 4)];
    const double a2 = a2_[k / 4][static_cast<int>(k % 4)];
    h *= (1.0 - zi * zi) / (1.0 + a1 * zi + a2 * zi * zi);
  }
  return std::abs(h);
}

double BandPassFilter::powerBetween(double from, double to) const {
  constexpr int kSteps = 8192;
  const double step = (to - from) / kSteps;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double m = magnitudeAt(from + (i + 0.5) * step);
    sum += m * m;
  }
  return sum * step;
}

}  // namespace console
