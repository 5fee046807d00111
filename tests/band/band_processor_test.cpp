// The receiver measured from outside: what comes out of the filter, the noise in its band,
// the depth of the fades, the neighbour at its offset and level.
#include "console/band/band_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "band/signal_measures.h"

namespace console {
namespace {

using namespace band_test;

constexpr double kRate = 16000;
constexpr double kTone = 700;
constexpr double kPeak = 0.5;

std::vector<float> steadyTone(std::size_t n, double frequency = kTone) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(kPeak *
                              std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kRate));
  }
  return x;
}

BandSetup setupWith(const BandConditions& conditions, std::uint64_t seed = 1) {
  BandSetup setup;
  setup.conditions = conditions;
  setup.sampleRate = kRate;
  setup.toneFrequency = kTone;
  setup.seed = seed;
  return setup;
}

std::vector<float> through(BandProcessor& receiver, std::vector<float> x) {
  receiver.process(x.data(), x.size());
  return x;
}

// A key held down for ever: the second station's carrier, on its own frequency.
class Carrier final : public ToneSegmentSource {
 public:
  explicit Carrier(int frequency) : frequency_(frequency) {}
  ToneSegment next() override {
    const double start = time_;
    time_ += 1000;
    return {frequency_, start, time_};
  }

 private:
  int frequency_;
  double time_ = 0;
};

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

TEST(BandPassFilter, PassesTheToneWholeAndItsEdgesAtHalfPower) {
  for (const double width : {100.0, 500.0, 3000.0}) {
    const BandPassFilter filter(kTone, width, kRate);
    // A sine sample by sample; its steady amplitude after the filter's transient.
    const auto gainAt = [&](double frequency) {
      BandPassFilter f(kTone, width, kRate);
      const auto n = static_cast<std::size_t>(kRate);
      std::vector<float> out(n);
      for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(
            f.process(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kRate)));
      }
      return std::sqrt(2 * meanSquare(out, n / 2, n));
    };
    SCOPED_TRACE(width);
    EXPECT_NEAR(decibels(gainAt(kTone) * gainAt(kTone)), 0, 0.05);
    EXPECT_NEAR(filter.highEdge() - filter.lowEdge(), width, 1e-6);
    EXPECT_NEAR(filter.highEdge() * filter.lowEdge(), kTone * kTone, 1e-3) << "centred on the tone";
    EXPECT_NEAR(decibels(gainAt(filter.lowEdge()) * gainAt(filter.lowEdge())), -3.01, 0.1);
    EXPECT_NEAR(decibels(gainAt(filter.highEdge()) * gainAt(filter.highEdge())), -3.01, 0.1);
    // Two widths beyond the top edge a 4th-order band-pass has fallen by more than 20 dB.
    if (filter.highEdge() + 2 * width < kRate / 2) {
      EXPECT_LT(decibels(gainAt(filter.highEdge() + 2 * width) * gainAt(filter.highEdge() + 2 * width)), -20);
    }
  }
}

// A tone at the Nyquist frequency (4000 Hz at 8000 Hz, which the synthesizer keeps silent)
// or a filter wider than the band below it: still a filter, never NaN or a blow-up.
TEST(BandPassFilter, StaysFiniteAtTheEdgesOfTheBand) {
  for (const auto& [centre, width, rate] :
       {std::tuple{4000.0, 100.0, 8000.0}, std::tuple{50.0, 3000.0, 8000.0},
        std::tuple{3990.0, 3000.0, 8000.0}}) {
    BandPassFilter filter(centre, width, rate);
    double largest = 0;
    GaussianNoise noise(1);
    for (int i = 0; i < 80000; ++i) largest = std::max(largest, std::abs(filter.process(noise.next())));
    EXPECT_TRUE(std::isfinite(largest)) << centre;
    EXPECT_LT(largest, 20) << centre;
    EXPECT_GT(filter.highEdge(), filter.lowEdge()) << centre;
  }
}

// The same seed and noise with and without the tone: the receiver is linear, so their
// difference is the tone as it came through, and the silent run is the noise alone.
TEST(BandProcessor, TheNoiseInTheFiltersBandIsTheAskedSnrUnderTheTone) {
  struct Case {
    double snr;
    double width;
  };
  for (const Case c :
       {Case{-10, 500}, Case{0, 500}, Case{15, 500}, Case{40, 500}, Case{6, 100}, Case{6, 3000}}) {
    BandConditions conditions;
    conditions.noiseSnrDb = c.snr;
    conditions.filterWidthHz = c.width;
    const std::size_t n = static_cast<std::size_t>(kRate) * 20;
    BandProcessor withTone(setupWith(conditions), nullptr);
    BandProcessor silent(setupWith(conditions), nullptr);
    const std::vector<float> heard = through(withTone, steadyTone(n));
    const std::vector<float> noise = through(silent, std::vector<float>(n, 0.0f));
    std::vector<float> tone(n);
    for (std::size_t i = 0; i < n; ++i) tone[i] = heard[i] - noise[i];
    const double signalPower = meanSquare(tone, n / 10, n);
    // Between the filter's -3 dB edges (measured in the filter's test): f0 +- width / 2 where
    // the filter is narrow against its tone, geometrically centred where it is wide.
    const BandPassFilter& filter = withTone.filter();
    const double noisePower =
        bandPower(powerSpectrum(noise, 0, 8192), filter.lowEdge(), filter.highEdge(), kRate);
    EXPECT_NEAR(decibels(signalPower / noisePower), c.snr, 0.5) << c.snr << " dB in " << c.width << " Hz";
    EXPECT_LE(*std::max_element(heard.begin(), heard.end()), 1.0f);
  }
}

TEST(BandProcessor, FadesAsDeepAsAskedAndAboutAsOftenSmoothly) {
  for (const Fading fading : {Fading{10, 2}, Fading{30, 4}, Fading{3, 1}}) {
    BandConditions conditions;
    conditions.fading = fading;
    BandProcessor receiver(setupWith(conditions, 7), nullptr);
    const std::size_t n = static_cast<std::size_t>(kRate * fading.periodSeconds * 40);
    const std::vector<float> heard = through(receiver, steadyTone(n));
    // The level every 20 ms, in dB.
    const auto window = static_cast<std::size_t>(kRate / 50);
    std::vector<double> levels;
    for (std::size_t at = window * 5; at + window <= n; at += window) {
      levels.push_back(decibels(meanSquare(heard, at, at + window)));
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    SCOPED_TRACE(fading.depthDb);
    EXPECT_NEAR(*high - *low, fading.depthDb, 1.0);
    int troughs = 0;
    double largestStep = 0;
    for (std::size_t i = 1; i + 1 < levels.size(); ++i) {
      if (levels[i] < levels[i - 1] && levels[i] <= levels[i + 1] && levels[i] < *high - fading.depthDb / 2) {
        ++troughs;
      }
      largestStep = std::max(largestStep, std::abs(levels[i] - levels[i - 1]));
    }
    EXPECT_NEAR(troughs, 40, 12) << "one fade a period, give or take";
    // 20 ms steps of a fade of this depth and period: never a jump.
    EXPECT_LT(largestStep, fading.depthDb * std::numbers::pi * 0.02 / (fading.periodSeconds * 0.5 / 3) + 0.2);
  }
}

TEST(BandProcessor, TheSecondStationSoundsAtItsOffsetAndLevel) {
  struct Case {
    double level;
    double offset;
  };
  for (const Case c : {Case{-6, 300}, Case{0, 50}, Case{-30, 1000}, Case{10, 500}}) {
    BandConditions conditions;
    conditions.interference = Interference{c.level, c.offset};
    conditions.filterWidthHz = 3000;  // wide enough to leave the neighbour as it is
    const double neighbour = kTone + c.offset;
    BandProcessor receiver(setupWith(conditions), std::make_unique<Carrier>(static_cast<int>(neighbour)));
    const std::size_t n = static_cast<std::size_t>(kRate) * 4;
    const std::vector<float> heard = through(receiver, steadyTone(n));
    const std::size_t from = n / 4;
    SCOPED_TRACE(c.offset);
    EXPECT_NEAR(
        decibels(tonePower(heard, from, n, neighbour, kRate) / tonePower(heard, from, n, kTone, kRate)),
        c.level, 0.3);
    // Its strongest bin, once the signal's own is left out, is at the offset.
    BandProcessor alone(setupWith(conditions), std::make_unique<Carrier>(static_cast<int>(neighbour)));
    const std::vector<double> spectrum =
        powerSpectrum(through(alone, std::vector<float>(n, 0.0f)), from, 4096);
    const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_NEAR(static_cast<double>(peak) * kRate / 4096, neighbour, kRate / 4096);
  }
}

TEST(BandProcessor, TheSameSeedGivesTheSameSamplesInBlocksOfAnySize) {
  BandConditions conditions;
  conditions.noiseSnrDb = 3;
  conditions.fading = Fading{15, 1};
  conditions.interference = Interference{-3, 300};
  const std::size_t n = 50000;
  const std::vector<float> tone = steadyTone(n);
  BandProcessor whole(setupWith(conditions, 42), std::make_unique<Carrier>(1000));
  const std::vector<float> once = through(whole, tone);

  BandProcessor pieces(setupWith(conditions, 42), std::make_unique<Carrier>(1000));
  std::vector<float> inBlocks = tone;
  std::mt19937 sizes(3);
  for (std::size_t at = 0; at < n;) {
    const std::size_t size = std::min<std::size_t>(n - at, 1 + sizes() % 700);
    pieces.process(inBlocks.data() + at, size);
    at += size;
  }
  EXPECT_EQ(once, inBlocks);

  BandProcessor otherSeed(setupWith(conditions, 43), std::make_unique<Carrier>(1000));
  EXPECT_NE(through(otherSeed, tone), once);
}

}  // namespace
}  // namespace console
