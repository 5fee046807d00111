#include "console/band/doppler_tap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace console {

// An impulse response exp(-t^2 / 2s^2) has the power spectrum exp(-4 pi^2 s^2 f^2), a
// Gaussian of standard deviation 1 / (2 sqrt 2 pi s) in frequency; half the spread is that.
DopplerTap::DopplerTap(double dopplerHz, double power, double sampleRate, std::uint64_t seed) : white_(seed) {
  const double spreadDeviation = std::max(dopplerHz, 1e-3) / 2;
  const double s = 1 / (2 * std::numbers::sqrt2 * std::numbers::pi * spreadDeviation);
  // Three values a standard deviation of the response: the process is sampled about twelve
  // times faster than its spectrum is wide, and straight lines between stay close to it.
  stepSamples_ = std::max<std::int64_t>(1, std::llround(s / 3 * sampleRate));
  const double step = static_cast<double>(stepSamples_) / sampleRate;
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    constexpr int kMiddle = kTaps / 2;  // the response's peak
    const double t = (i - kMiddle) * step;
    response_[static_cast<std::size_t>(i)] = std::exp(-t * t / (2 * s * s));
    sum += response_[static_cast<std::size_t>(i)] * response_[static_cast<std::size_t>(i)];
  }
  // Unit-variance complex input (half in each part) gives the output power sum(h^2).
  const double scale = std::sqrt(power / sum);
  for (double& h : response_) h *= scale;
  for (auto& w : history_) w = {white_.next() / std::numbers::sqrt2, white_.next() / std::numbers::sqrt2};
  advance();
  value_ = target_;
  advance();
}

// The next computed value becomes the target of a straight line from where the gain is.
void DopplerTap::advance() {
  history_[oldest_] = {white_.next() / std::numbers::sqrt2, white_.next() / std::numbers::sqrt2};
  oldest_ = (oldest_ + 1) % kTaps;
  std::complex<double> sum;
  for (std::size_t i = 0; i < kTaps; ++i) sum += response_[i] * history_[(oldest_ + i) % kTaps];
  target_ = sum;
  slope_ = (target_ - value_) / static_cast<double>(stepSamples_);
  left_ = stepSamples_;
}

}  // namespace console
