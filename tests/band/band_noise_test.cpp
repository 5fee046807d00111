// The band's noise and static measured from the receiver's output: the SNR by its 2500 Hz
// definition whatever the filter, what narrowing the filter gains, and crashes at their
// rate and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "band/band_fixture.h"
#include "band/signal_measures.h"
#include "console/band/band_processor.h"

namespace console {
namespace {

using namespace band_test;

struct Heard {
  double signalPower;  // the tone as it came through
  std::vector<float> noise;
};

// The same seed with and without the tone: the receiver is linear below its limiter, so
// their difference is the tone as it came through, and the silent run is the noise alone.
Heard listen(const BandConditions& conditions, double seconds, double rate = kRate) {
  const auto n = static_cast<std::size_t>(rate * seconds);
  BandProcessor withTone(setupWith(conditions, 1, rate), nullptr);
  BandProcessor silent(setupWith(conditions, 1, rate), nullptr);
  const std::vector<float> heard = through(withTone, steadyTone(n, rate));
  Heard result{0, through(silent, std::vector<float>(n, 0.0f))};
  std::vector<float> tone(n);
  for (std::size_t i = 0; i < n; ++i) tone[i] = heard[i] - result.noise[i];
  result.signalPower = meanSquare(tone, n / 10, n);
  return result;
}

// The noise's own statistics: zero mean, unit variance, and the tails of a normal law (a
// fast generator that got its tables wrong shows it first in the tails).
TEST(GaussianNoise, HasTheMomentsAndTailsOfANormalLaw) {
  GaussianNoise noise(11);
  const int n = 4'000'000;
  double sum = 0;
  double squares = 0;
  double fourth = 0;
  int beyond1 = 0;
  int beyond3 = 0;
  for (int i = 0; i < n; ++i) {
    const double x = noise.next();
    sum += x;
    squares += x * x;
    fourth += x * x * x * x;
    beyond1 += std::abs(x) > 1 ? 1 : 0;
    beyond3 += std::abs(x) > 3 ? 1 : 0;
  }
  EXPECT_NEAR(sum / n, 0, 0.002);
  EXPECT_NEAR(squares / n, 1, 0.003);
  EXPECT_NEAR(fourth / n, 3, 0.03);
  EXPECT_NEAR(static_cast<double>(beyond1) / n, 0.317311, 0.001);
  EXPECT_NEAR(static_cast<double>(beyond3) / n, 0.0026998, 0.0001);
}

TEST(BandNoise, TheSnrIsTheSignalAgainstTheNoiseIn2500Hz) {
  for (const double snr : {-20.0, -10.0, 0.0, 15.0, 40.0}) {
    for (const double width : {250.0, 500.0, 2400.0}) {
      BandConditions conditions;
      conditions.noiseSnrDb = snr;
      conditions.filterWidthHz = width;
      const Heard heard = listen(conditions, 20);
      // The noise's density where the filter is flat, around the tone, counted over 2500 Hz.
      const std::vector<double> spectrum = powerSpectrum(heard.noise, 0, 8192);
      const double binWidth = kRate / 8192;
      double sum = 0;
      int bins = 0;
      for (std::size_t k = 0; k < spectrum.size(); ++k) {
        if (std::abs(static_cast<double>(k) * binWidth - kTone) <= width / 8) {
          sum += spectrum[k];
          ++bins;
        }
      }
      const double density = sum / bins / binWidth;
      SCOPED_TRACE(testing::Message() << snr << " dB with " << width << " Hz");
      EXPECT_NEAR(decibels(heard.signalPower / (density * 2500)), snr, 0.4);
    }
  }
}

// The same band through a 2400 Hz and a 250 Hz filter: the narrow one lets through a tenth
// of the noise and all of the signal, 10 log(2400 / 250) = 9.8 dB more SNR in its band.
TEST(BandNoise, ANarrowerFilterGivesMoreSnrInItsBand) {
  std::vector<double> inBand;
  for (const double width : {2400.0, 500.0, 250.0}) {
    BandConditions conditions;
    conditions.noiseSnrDb = 8;
    conditions.filterWidthHz = width;
    const Heard heard = listen(conditions, 20, 48000);
    inBand.push_back(decibels(heard.signalPower / meanSquare(heard.noise, 48000, heard.noise.size())));
    std::printf("--noise 8 in a %4.0f Hz filter: %.2f dB in its band\n", width, inBand.back());
  }
  EXPECT_NEAR(inBand[2] - inBand[0], 9.82, 0.3);
  EXPECT_NEAR(inBand[1] - inBand[0], 6.81, 0.3);
  // The filter's noise bandwidth is a little over its -6 dB width: 8 dB in 2500 Hz reads
  // as about 15 dB in 500.
  EXPECT_NEAR(inBand[1], 8 + decibels(2500.0 / 500), 0.5);
}

TEST(StaticCrashes, ComeAtTheirRateAndRiseTheirLevelAboveTheNoise) {
  for (const double level : {10.0, 15.0}) {
    BandConditions conditions;
    conditions.noiseSnrDb = 0;
    conditions.filterWidthHz = 3000;
    conditions.staticLevelDb = level;
    const double seconds = 120;
    const Heard heard = listen(conditions, seconds);
    // The power in 2 ms windows: the noise's floor is their median, a crash a run of
    // windows well above it.
    const auto window = static_cast<std::size_t>(kRate * 0.002);
    std::vector<double> powers;
    for (std::size_t at = window * 50; at + window <= heard.noise.size(); at += window) {
      powers.push_back(meanSquare(heard.noise, at, at + window));
    }
    std::vector<double> sorted = powers;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double floor = sorted[sorted.size() / 2];
    int crashes = 0;
    std::vector<double> peaks;
    for (std::size_t i = 0; i < powers.size();) {
      if (powers[i] < 4 * floor) {
        ++i;
        continue;
      }
      // It lasts until the noise is back for 10 ms.
      double peak = 0;
      for (int quiet = 0; i < powers.size() && quiet < 5; ++i) {
        peak = std::max(peak, powers[i]);
        quiet = powers[i] < 2 * floor ? quiet + 1 : 0;
      }
      ++crashes;
      peaks.push_back(decibels(peak / floor - 1));
    }
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>(peaks.size() / 2), peaks.end());
    const double medianPeak = peaks[peaks.size() / 2];
    std::printf("--qrn %.0f: %.2f crashes a second, median peak %.1f dB above the noise\n", level,
                crashes / seconds, medianPeak);
    SCOPED_TRACE(level);
    // A few crashes come on the tails of others and count as one.
    EXPECT_NEAR(crashes / seconds, StaticCrashes::kCrashesPerSecond * 0.95, 0.3);
    EXPECT_NEAR(medianPeak, level, 2);
  }
}

}  // namespace
}  // namespace console
