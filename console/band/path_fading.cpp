#include "console/band/path_fading.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace console {
namespace {

constexpr double kLowestTone = 50;

}  // namespace

PathFading::PathFading(const Fading& fading, double toneFrequency, double sampleRate, std::uint64_t seed)
    : first_(fading.dopplerHz, 0.5, sampleRate, seed),
      second_(fading.dopplerHz, 0.5, sampleRate, seed ^ 0x7261793270617468ULL),
      quarterPeriod_(sampleRate / (4 * std::max(toneFrequency, kLowestTone))),
      delay_(std::max(0.0, fading.delaySeconds) * sampleRate) {
  const auto longest = static_cast<std::size_t>(std::ceil(quarterPeriod_ + delay_)) + 2;
  history_.assign(std::bit_ceil(longest + 1), 0.0f);
  mask_ = history_.size() - 1;
}

double PathFading::delayed(double samplesAgo) const {
  const auto whole = static_cast<std::size_t>(samplesAgo);
  const double fraction = samplesAgo - static_cast<double>(whole);
  const double a = history_[(newest_ - whole) & mask_];
  const double b = history_[(newest_ - whole - 1) & mask_];
  return a + fraction * (b - a);
}

void PathFading::apply(float* samples, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    newest_ = (newest_ + 1) & mask_;
    history_[newest_] = samples[i];
    const std::complex<double> g1 = first_.next();
    const std::complex<double> g2 = second_.next();
    // Re{g x^} with the analytic signal x^ = x + j x(a quarter period ago).
    const double direct = g1.real() * samples[i] - g1.imag() * delayed(quarterPeriod_);
    const double late = g2.real() * delayed(delay_) - g2.imag() * delayed(delay_ + quarterPeriod_);
    samples[i] = static_cast<float>(direct + late);
  }
}

}  // namespace console
