/*
 * Passes a signal through two rays: each input sample enters a ring buffer, and two separately
 * seeded gains weight the present and delayed signal, each with its quadrature.
 */
#include "console/band/path_fading.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace console {
namespace {

// Caps the quarter period, and so the history, at 240 samples for 48 kHz.
constexpr double kLowestTone = 50;

}  // namespace

PathFading::PathFading(const Fading& fading, double toneFrequency, double sampleRate, std::uint64_t seed)
    : first_(fading.dopplerHz, 0.5, sampleRate, seed),
      second_(fading.dopplerHz, 0.5, sampleRate, seed ^ 0x7261793270617468ULL),
      quarterPeriod_(agoOf(sampleRate / (4 * std::max(toneFrequency, kLowestTone)))),
      delay_(agoOf(std::max(0.0, fading.delaySeconds) * sampleRate)) {
  const double quarter = sampleRate / (4 * std::max(toneFrequency, kLowestTone));
  const double delay = std::max(0.0, fading.delaySeconds) * sampleRate;
  delayAndQuarter_ = agoOf(quarter + delay);
  // Interpolation reads one sample past the whole part. At 48 kHz, 700 Hz and 1 ms, 17.14 + 48
  // gives 68, then 128 slots.
  const auto longest = static_cast<std::size_t>(std::ceil(quarter + delay)) + 2;
  history_.assign(std::bit_ceil(longest + 1), 0.0f);
  mask_ = history_.size() - 1;
}

PathFading::Ago PathFading::agoOf(double samples) {
  // Truncation rounds down here because the callers clamp negative delays to zero.
  const auto whole = static_cast<std::size_t>(samples);
  return {whole, samples - static_cast<double>(whole)};
}

void PathFading::apply(float* samples, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    newest_ = (newest_ + 1) & mask_;
    // Stored before the reads, so a zero delay finds this very sample.
    history_[newest_] = samples[i];
    const std::complex<double> g1 = first_.next();
    const std::complex<double> g2 = second_.next();
    // Re{g x^} with the analytic signal x^ = x + j x(a quarter period ago).
    const double direct = g1.real() * samples[i] - g1.imag() * delayed(quarterPeriod_);
    const double late = g2.real() * delayed(delay_) - g2.imag() * delayed(delayAndQuarter_);
    samples[i] = static_cast<float>(direct + late);
  }
}

}  // namespace console
