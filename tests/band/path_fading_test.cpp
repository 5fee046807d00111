// Fading over an HF path measured on a steady tone: a Rayleigh envelope (how often it lies
// 10 and 20 dB under its mean), fades at irregular intervals, the phase wandering too, and
// the Doppler spread of the tone's spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "band/band_fixture.h"
#include "band/signal_measures.h"
#include "console/band/band_processor.h"

namespace console {
namespace {

using namespace band_test;

constexpr double kFadingRate = 8000;

// The tone's complex amplitude every `window` seconds, demodulated over whole periods.
std::vector<std::complex<double>> phasors(const std::vector<float>& x, double window) {
  const auto size = static_cast<std::size_t>(window * kFadingRate);
  std::vector<std::complex<double>> out;
  for (std::size_t at = 0; at + size <= x.size(); at += size) {
    std::complex<double> sum;
    for (std::size_t i = at; i < at + size; ++i) {
      sum += static_cast<double>(x[i]) *
             std::polar(1.0, -2 * std::numbers::pi * kTone * static_cast<double>(i) / kFadingRate);
    }
    out.push_back(sum * 2.0 / static_cast<double>(size));
  }
  return out;
}

std::vector<float> faded(const Fading& fading, double seconds, std::uint64_t seed) {
  BandConditions conditions;
  conditions.fading = fading;
  BandProcessor receiver(setupWith(conditions, seed, kFadingRate), nullptr);
  return through(receiver, steadyTone(static_cast<std::size_t>(seconds * kFadingRate), kFadingRate));
}

TEST(PathFading, FadesLikeRayleighAtIrregularIntervalsInAmplitudeAndPhase) {
  for (const Fading fading : {kDisturbedPath, kFlutterPath, Fading{2, 0}}) {
    const auto z = phasors(faded(fading, 1000, 3), 0.01);
    double mean = 0;
    for (const auto& p : z) mean += std::norm(p);
    mean /= static_cast<double>(z.size());
    int under10 = 0;
    int under20 = 0;
    std::array<int, 4> quadrants{};
    std::vector<double> fadeStarts;
    bool inFade = false;
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double db = decibels(std::norm(z[i]) / mean);
      under10 += db < -10 ? 1 : 0;
      under20 += db < -20 ? 1 : 0;
      const std::size_t quadrant = (z[i].real() < 0 ? 1U : 0U) + (z[i].imag() < 0 ? 2U : 0U);
      ++quadrants[quadrant];
      if (!inFade && db < -10) fadeStarts.push_back(static_cast<double>(i));
      // A fade is over once the signal is back within 3 dB of its mean.
      if (db < -10) inFade = true;
      if (db > -3) inFade = false;
    }
    const auto n = static_cast<double>(z.size());
    std::vector<double> gaps;
    for (std::size_t i = 1; i < fadeStarts.size(); ++i) gaps.push_back(fadeStarts[i] - fadeStarts[i - 1]);
    double gapMean = 0;
    double gapSquares = 0;
    for (const double g : gaps) {
      gapMean += g;
      gapSquares += g * g;
    }
    gapMean /= static_cast<double>(gaps.size());
    const double variation =
        std::sqrt(gapSquares / static_cast<double>(gaps.size()) - gapMean * gapMean) / gapMean;
    std::printf(
        "Doppler %4.1f Hz: %.2f %% under -10 dB, %.2f %% under -20 dB, %zu fades, spacing varies %.2f\n",
        fading.dopplerHz, 100 * under10 / n, 100 * under20 / n, fadeStarts.size(), variation);
    SCOPED_TRACE(fading.dopplerHz);
    EXPECT_NEAR(under10 / n, 0.0952, 0.015);
    EXPECT_NEAR(under20 / n, 0.00995, 0.004);
    // A regular tremolo would space its fades alike (variation near 0); random fades vary
    // about as much as their mean.
    EXPECT_GT(variation, 0.5);
    for (const int q : quadrants) EXPECT_GT(q / n, 0.15) << "the phase goes all the way round";
  }
}

// The tone's spectrum spreads into a Gaussian about the tone, twice its standard deviation
// wide as asked.
TEST(PathFading, SpreadsTheToneByItsDopplerSpread) {
  for (const Fading fading : {kDisturbedPath, kFlutterPath}) {
    const std::vector<float> x = faded(fading, 600, 5);
    const std::size_t size = 1 << 16;  // 0.12 Hz bins
    const std::vector<double> spectrum = powerSpectrum(x, 0, size);
    const double binWidth = kFadingRate / static_cast<double>(size);
    const double sigma = fading.dopplerHz / 2;
    double power = 0;
    double moment = 0;
    double second = 0;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
      const double offset = static_cast<double>(k) * binWidth - kTone;
      if (std::abs(offset) > 5 * sigma) continue;
      power += spectrum[k];
      moment += spectrum[k] * offset;
      second += spectrum[k] * offset * offset;
    }
    const double centre = moment / power;
    const double measured = 2 * std::sqrt(second / power - centre * centre);
    std::printf("Doppler %4.1f Hz: measured spread %.3f Hz, centre %+.3f Hz\n", fading.dopplerHz, measured,
                centre);
    SCOPED_TRACE(fading.dopplerHz);
    EXPECT_NEAR(measured, fading.dopplerHz, fading.dopplerHz * 0.12);
    EXPECT_NEAR(centre, 0, fading.dopplerHz * 0.1);
  }
}

}  // namespace
}  // namespace console
