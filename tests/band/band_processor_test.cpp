// The receiver as a whole: the neighbour at its offset and level, the same samples for the
// same seed in blocks of any size, a fade in and out at each end of the conditions with the
// neighbour ending its character first, and no sample at full scale under any conditions.
#include "console/band/band_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "band/band_fixture.h"
#include "band/signal_measures.h"

namespace console {
namespace {

using namespace band_test;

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

// A CW filter puts a neighbour 1 kHz away out of hearing (a gentle one left it 18 dB down).
TEST(BandProcessor, TheDefaultFilterPutsANeighbourAKilohertzAwayOutOfHearing) {
  BandConditions conditions;
  conditions.interference = Interference{0, 1000};
  BandProcessor receiver(setupWith(conditions), std::make_unique<Carrier>(static_cast<int>(kTone + 1000)));
  const std::size_t n = static_cast<std::size_t>(kRate) * 4;
  const std::vector<float> heard = through(receiver, steadyTone(n));
  EXPECT_LT(
      decibels(tonePower(heard, n / 4, n, kTone + 1000, kRate) / tonePower(heard, n / 4, n, kTone, kRate)),
      -70);
}

TEST(BandProcessor, TheSameSeedGivesTheSameSamplesInBlocksOfAnySize) {
  BandConditions conditions;
  conditions.noiseSnrDb = 3;
  conditions.fading = kFlutterPath;
  conditions.staticLevelDb = 10;
  conditions.interference = Interference{-3, 300};
  const std::size_t n = 50000;
  const std::vector<float> tone = steadyTone(n);
  const auto blocks = [&](std::uint64_t seed, unsigned sizesSeed) {
    BandProcessor receiver(setupWith(conditions, seed), std::make_unique<Carrier>(1000));
    std::vector<float> x = tone;
    std::mt19937 sizes(sizesSeed);
    for (std::size_t at = 0; at < n;) {
      // The conditions end at the same sample, however the blocks fall.
      const std::size_t limit = at < n / 2 ? n / 2 : n;
      const std::size_t size = std::min<std::size_t>(limit - at, 1 + sizes() % 700);
      receiver.process(x.data() + at, size);
      at += size;
      if (at == n / 2) receiver.finish();
    }
    return x;
  };
  const std::vector<float> once = blocks(42, 1);
  EXPECT_EQ(blocks(42, 2), once);
  EXPECT_NE(blocks(43, 1), once);
}

// The noise comes in over 20 ms from the first sample and goes out over 20 ms from
// finish(), along raised cosines (the power averaged over many seeds follows their square,
// late by the wide filter's delay), and once the filter has rung out the clean signal
// passes unchanged.
TEST(BandProcessor, FadesInAndOutOverTwentyMilliseconds) {
  BandConditions conditions;
  conditions.noiseSnrDb = -10;
  conditions.filterWidthHz = 3000;
  constexpr double rate = 48000;
  // What the 3000 Hz filter delays everything by, as measured on a mark's edges.
  constexpr double filterDelay = 0.0008;
  const auto n = static_cast<std::size_t>(rate / 2);
  const auto window = static_cast<std::size_t>(rate * 0.002);
  const std::size_t windows = 14;
  std::vector<double> in(windows, 0.0);
  std::vector<double> out(windows, 0.0);
  double steady = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    BandProcessor receiver(setupWith(conditions, seed, rate), nullptr);
    std::vector<float> x(2 * n, 0.0f);
    receiver.process(x.data(), n);
    receiver.finish();
    receiver.process(x.data() + n, n);
    ASSERT_TRUE(receiver.finished());
    steady += meanSquare(x, n / 2, n);
    for (std::size_t w = 0; w < windows; ++w) {
      in[w] += meanSquare(x, w * window, (w + 1) * window);
      out[w] += meanSquare(x, n + w * window, n + (w + 1) * window);
    }
    const std::vector<float> tone = steadyTone(n, rate);
    std::vector<float> after = tone;
    receiver.process(after.data(), n);
    ASSERT_EQ(after, tone) << "clean after the fade";
  }
  const auto raisedCosine = [](double t) {
    const double x = std::clamp(t / BandProcessor::kFadeSeconds, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
  };
  for (std::size_t w = 0; w < windows; ++w) {
    // The mean of the weight squared over the window, by the midpoint of a few steps.
    double expectIn = 0;
    double expectOut = 0;
    for (int k = 0; k < 8; ++k) {
      const double t = (static_cast<double>(w) + (k + 0.5) / 8) * 0.002 - filterDelay;
      expectIn += std::pow(raisedCosine(t), 2) / 8;
      expectOut += std::pow(raisedCosine(BandProcessor::kFadeSeconds - t), 2) / 8;
    }
    SCOPED_TRACE(testing::Message() << w * 2 << " ms");
    EXPECT_NEAR(in[w] / steady, expectIn, 0.05 + 0.1 * expectIn);
    EXPECT_NEAR(out[w] / steady, expectOut, 0.05 + 0.1 * expectOut);
  }
}

// A neighbour sending characters of three 50 ms marks: told to end halfway through a
// character, it finishes it, and only then does the receiver fade out.
TEST(BandProcessor, TheSecondStationEndsItsCharacterBeforeTheFade) {
  class Characters final : public ToneSegmentSource {
   public:
    ToneSegment next() override {
      const double start = time_;
      const bool mark = step_ % 2 == 0 && step_ < 6;
      time_ += step_ == 5 ? 0.15 : 0.05;
      step_ = (step_ + 1) % 6;
      return {mark ? 1000 : kRestFrequency, start, time_};
    }
    bool atCharacterEnd() const override { return step_ == 0; }

   private:
    double time_ = 0;
    int step_ = 0;
  };
  BandConditions conditions;
  conditions.interference = Interference{0, 300};
  conditions.filterWidthHz = 3000;
  for (const double endAt : {0.36, 0.42, 0.5, 0.61}) {
    BandProcessor receiver(setupWith(conditions), std::make_unique<Characters>());
    const auto n = static_cast<std::size_t>(kRate * 2);
    std::vector<float> x(n, 0.0f);
    const auto split = static_cast<std::size_t>(kRate * endAt);
    receiver.process(x.data(), split);
    receiver.finish();
    receiver.process(x.data() + split, n - split);
    // The marks heard, by the power in 5 ms windows.
    int marks = 0;
    bool on = false;
    const auto window = static_cast<std::size_t>(kRate * 0.005);
    for (std::size_t at = 0; at + window <= n; at += window) {
      const bool loud = meanSquare(x, at, at + window) > 0.01;
      marks += loud && !on ? 1 : 0;
      on = loud;
    }
    SCOPED_TRACE(endAt);
    EXPECT_EQ(marks % 3, 0) << marks << " marks";
    EXPECT_GE(marks, 3);
    EXPECT_TRUE(receiver.finished());
  }
}

// Full scale is never reached, the loudest settings and static crashes included.
TEST(BandProcessor, NoSampleReachesFullScale) {
  struct Case {
    std::optional<double> snr;
    double width;
    std::optional<double> crashes;
    std::optional<Fading> fading;
    std::optional<Interference> neighbour;
  };
  const std::vector<Case> cases{
      {-20, 3000, 30, std::nullopt, std::nullopt},
      {-20, 100, 30, kFlutterPath, Interference{10, 50}},
      {40, 500, 30, kFlutterPath, Interference{10, 50}},
      {std::nullopt, 100, std::nullopt, kFlutterPath, std::nullopt},
      {-20, 2400, std::nullopt, kDisturbedPath, Interference{10, 300}},
  };
  for (const Case& c : cases) {
    BandConditions conditions;
    conditions.noiseSnrDb = c.snr;
    conditions.filterWidthHz = c.width;
    conditions.staticLevelDb = c.crashes;
    conditions.fading = c.fading;
    conditions.interference = c.neighbour;
    BandProcessor receiver(
        setupWith(conditions, 9, 48000),
        std::make_unique<Carrier>(static_cast<int>(kTone + (c.neighbour ? c.neighbour->offsetHz : 0))));
    const std::vector<float> heard = through(receiver, keyedTone(60, 0.06, 0.06, 48000));
    float loudest = 0;
    for (const float s : heard) loudest = std::max(loudest, std::abs(s));
    SCOPED_TRACE(c.width);
    EXPECT_LT(loudest, 0.98f);
    EXPECT_GT(loudest, 0.05f);
  }
}

}  // namespace
}  // namespace console
