/*
 * Drives a tone synthesizer with segments timed in seconds and checks the samples it renders.
 * Segments are queued with play, and render then yields the next stretch of one continuous stream,
 * so a later call picks up where the last one ended. The tests turn sample positions into clock
 * moments by adding to kT0, the moment of sample 0, and read loudness back from the samples to see
 * where tones begin, end and fade. Most tones used for such readings run at a quarter of the
 * sample rate, because the envelope formula holds there.
 */
#include "console/synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace console {
namespace {

constexpr double kRate = 48000;
// Full amplitude in the output. The envelope helpers divide by it, so a tone at full level reads 1
// and the middle of a ramp reads 0.5.
constexpr float kGain = 0.5f;
// At a quarter of the sample rate, x[n+1] - x[n-1] is twice the quadrature component, so the
// envelope of every sample can be read exactly from its neighbours.
constexpr int kQuarterRate = 12000;
constexpr double kT0 = 12345.678;  // a machine clock that has run for a while

// The ramp time is not set here, yet the tests count on 5 ms, which is 240 samples at this rate.
SynthesizerConfig config() {
  SynthesizerConfig c;
  c.sampleRate = kRate;
  c.gain = kGain;
  return c;
}

// Sample 0 carries the moment kT0.
Synthesizer makeSynth() {
  // The clock moment has to be fixed before the first play, since segments carry clock times and
  // the tests expect a segment at kT0 + 0.1 to begin at sample 4800.
  Synthesizer s(config());
  s.setTimeOfNextSample(kT0);
  return s;
}

// Renders in blocks with a shorter last one when frames is no multiple of block: 2400 frames come
// as 1024, 1024 and 352. The synthesizer keeps its position, so index 0 of a second call follows
// the last sample of the first.
std::vector<float> renderSamples(Synthesizer& s, std::size_t frames, std::size_t block = 1024) {
  std::vector<float> out(frames);
  for (std::size_t done = 0; done < frames; done += block) {
    s.render(out.data() + done, std::min(block, frames - done));
  }
  return out;
}

// Reads both neighbours, so n must be at least 1 and at most x.size() - 2. Meaningful for tones at
// kQuarterRate and for silence; at another frequency the half difference is not the quadrature
// component.
double envelopeAt(const std::vector<float>& x, std::size_t n) {
  const double q = (static_cast<double>(x[n + 1]) - x[n - 1]) / 2;
  return std::sqrt(static_cast<double>(x[n]) * x[n] + q * q) / kGain;
}

// Length of a run of samples in seconds, so 4800 gives 0.1. Callers add kT0 to get a moment on the
// clock.
double seconds(std::int64_t samples) { return static_cast<double>(samples) / kRate; }

// Streams rendered blocks and records where the envelope crosses half amplitude, to a
// fraction of a sample, without keeping the whole run in memory.
class EdgeMeter {
 public:
  void feed(const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      // The envelope needs a neighbour on both sides, so it is worked out one sample late: with
      // sample index_ in hand, it belongs to sample index_ - 1. State carries over between calls,
      // so an edge on a block boundary is not lost.
      if (index_ >= 2) {
        const double q = (static_cast<double>(x[i]) - prev2_) / 2;
        const double env = std::sqrt(prev1_ * prev1_ + q * q) / kGain;
        const auto at = static_cast<double>(index_ - 1);
        // A change of side between two samples is an edge, rising or falling. Linear interpolation
        // places it: 0.4 at sample 999 and 0.6 at sample 1000 give 1000 - 1 + 0.1 / 0.2 = 999.5.
        if ((lastEnv_ < 0.5) != (env < 0.5)) {
          edges.push_back(at - 1 + (0.5 - lastEnv_) / (env - lastEnv_));
        }
        lastEnv_ = env;
      }
      prev2_ = prev1_;
      prev1_ = x[i];
      ++index_;
    }
  }
  std::vector<double> edges;

 private:
  double prev1_ = 0;
  double prev2_ = 0;
  double lastEnv_ = 0;
  std::size_t index_ = 0;
};

TEST(Synthesizer, EdgesStayOnTheModelToTheSampleOverTenThousandElements) {
  Synthesizer synth = makeSynth();
  // Durations as the code sender makes them: single-precision ticks at 22 wpm, which are
  // fractions of a sample, so any rounding per element would add up.
  const float dot = 21.84f / 22.0f;
  // Two tones, the second three times as long, with a rest after each and a longer rest closing
  // the group. ticks and freqs are read with the same k % 5 and must stay in step.
  const double ticks[] = {dot, dot, dot * 3, dot, 109.2f / 15.0f};
  const int freqs[] = {kQuarterRate, kRestFrequency, kQuarterRate, kRestFrequency, kRestFrequency};
  std::vector<double> expected;  // exact edge positions in samples
  double t = kT0 + 0.01;
  int tones = 0;
  std::size_t k = 0;
  EdgeMeter meter;
  std::vector<float> block(1024);
  while (tones < 10000 || !synth.quiet()) {
    while (tones < 10000) {
      const double end = t + ticks[k % 5] / kTicksPerSecond;
      // A refused segment leaves t and k as they are, so the same one is offered again once a
      // block has been rendered and room made.
      if (!synth.play({freqs[k % 5], t, end})) break;
      if (freqs[k % 5] != kRestFrequency) {
        expected.push_back((t - kT0) * kRate);
        expected.push_back((end - kT0) * kRate);
        ++tones;
      }
      t = end;
      ++k;
    }
    synth.render(block.data(), block.size());
    meter.feed(block.data(), block.size());
  }
  // Edges are compared pairwise by index, so one missed or extra crossing would shift the rest.
  // 10000 tones must give 20000 edges.
  ASSERT_EQ(meter.edges.size(), expected.size());
  double worst = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    worst = std::max(worst, std::abs(meter.edges[i] - expected[i]));
  }
  // Rounding an edge to a whole sample costs up to half a sample; the extra 0.01 leaves room for
  // the measurement. An error that grew with each element would soon pass this limit.
  EXPECT_LE(worst, 0.51) << "worst edge error in samples";
  EXPECT_NEAR(meter.edges.back() - meter.edges.front(), expected.back() - expected.front(), 1.0);
}

TEST(Synthesizer, RiseAndFallAreRaisedCosinesCentredOnTheNominalEdges) {
  Synthesizer synth = makeSynth();
  const std::int64_t start = 1000;
  const std::int64_t end = 1000 + 4800;  // 100 ms
  synth.play({kQuarterRate, kT0 + seconds(start), kT0 + seconds(end)});
  const std::vector<float> x = renderSamples(synth, 8000);
  const double ramp = 0.005 * kRate;  // 240 samples
  for (double k = -ramp / 2; k <= ramp / 2; k += 8) {
    // Runs from 0 at k = -120 through 0.5 at k = 0 to 1 at k = 120; at k = -60 it is 0.5 - 0.5 *
    // cos(pi / 4), about 0.146. The fall is its mirror image, 1 - rise.
    const double rise = 0.5 - 0.5 * std::cos(std::numbers::pi * (k + ramp / 2) / ramp);
    const auto n = static_cast<std::size_t>(start + static_cast<std::int64_t>(k));
    EXPECT_NEAR(envelopeAt(x, n), rise, 2e-4) << "rise at " << k;
    const auto m = static_cast<std::size_t>(end + static_cast<std::int64_t>(k));
    EXPECT_NEAR(envelopeAt(x, m), 1 - rise, 2e-4) << "fall at " << k;
  }
  EXPECT_NEAR(envelopeAt(x, start), 0.5, 1e-4);
  EXPECT_NEAR(envelopeAt(x, end), 0.5, 1e-4);
  EXPECT_NEAR(envelopeAt(x, (start + end) / 2), 1.0, 1e-4);
  // Outside the ramps the rests are exact zeros.
  const auto riseFrom = static_cast<std::size_t>(start - 120);
  const auto fallTo = static_cast<std::size_t>(end + 120);
  EXPECT_TRUE(std::all_of(x.begin(), x.begin() + riseFrom, [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(x.begin() + fallTo + 1, x.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(synth.quiet());
  // The tone ends at sample 5800 and its fall reaches 120 samples further, so silence counts from
  // 5920, not from the nominal end.
  EXPECT_EQ(synth.silentSince(), static_cast<std::int64_t>(fallTo));
}

TEST(Synthesizer, FastCodeShortensTheRampsToAThirdOfTheTone) {
  struct Case {
    double toneMs;
    double rampSamples;
  };
  // At 48 samples per millisecond, 6 ms is 288 samples and a third of it 96. 15 ms gives exactly
  // 240, the full ramp, and at 40 ms a third would be 640, so the ramp stays at 240.
  const Case cases[] = {{6, 96}, {12, 192}, {15, 240}, {40, 240}};
  for (const Case& c : cases) {
    Synthesizer synth = makeSynth();
    const std::int64_t start = 600;
    const auto length = static_cast<std::int64_t>(c.toneMs * 48);
    synth.play({kQuarterRate, kT0 + seconds(start), kT0 + seconds(start + length)});
    synth.play({kRestFrequency, kT0 + seconds(start + length), kT0 + seconds(start + 2 * length)});
    const std::vector<float> x = renderSamples(synth, 6000);
    const auto firstSound = static_cast<std::int64_t>(
        std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; }) - x.begin());
    // Distance from the reverse iterator to rend is the index plus one, hence the - 1.
    const auto lastSound = static_cast<std::int64_t>(
        x.rend() - std::find_if(x.rbegin(), x.rend(), [](float v) { return v != 0.0f; }) - 1);
    const double half = c.rampSamples / 2;
    EXPECT_NEAR(static_cast<double>(start - firstSound), half, 1.0) << c.toneMs << " ms";
    EXPECT_NEAR(static_cast<double>(lastSound - start - length), half, 1.0) << c.toneMs;
    EXPECT_NEAR(envelopeAt(x, static_cast<std::size_t>(start)), 0.5, 1e-3) << c.toneMs;
    EXPECT_NEAR(envelopeAt(x, static_cast<std::size_t>(start + length)), 0.5, 1e-3) << c.toneMs;
    // Full level between the ramps.
    const auto mid = static_cast<std::size_t>(start + length / 2);
    EXPECT_NEAR(envelopeAt(x, mid), 1.0, 1e-4) << c.toneMs;
  }
}

TEST(Synthesizer, RestsAndUnplayableFrequenciesAreExactZeros) {
  // Besides the rest, half the sample rate and a frequency above it, neither of which the samples
  // could represent as a proper tone.
  const int silent[] = {kRestFrequency, 24000, 30000};
  for (int frequency : silent) {
    Synthesizer synth = makeSynth();
    synth.play({frequency, kT0, kT0 + 0.05});
    const std::vector<float> x = renderSamples(synth, 4800);
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0.0f; })) << frequency;
    EXPECT_TRUE(synth.quiet());
  }
  // A rest between two tones is silent apart from the half ramps reaching into it.
  Synthesizer synth = makeSynth();
  synth.play({700, kT0 + 0.01, kT0 + 0.1});
  synth.play({kRestFrequency, kT0 + 0.1, kT0 + 0.2});
  synth.play({700, kT0 + 0.2, kT0 + 0.3});
  const std::vector<float> x = renderSamples(synth, 16000);
  EXPECT_TRUE(std::all_of(x.begin() + 4800 + 121, x.begin() + 9600 - 120, [](float v) { return v == 0.0f; }));
}

TEST(Synthesizer, TouchingTonesOfOneFrequencyJoinIntoOneTone) {
  Synthesizer joined = makeSynth();
  joined.play({700, kT0 + 0.01, kT0 + 0.1});
  joined.play({700, kT0 + 0.1, kT0 + 0.25});
  Synthesizer single = makeSynth();
  single.play({700, kT0 + 0.01, kT0 + 0.25});
  // The two renderings use different block sizes, so the comparison also fails if the output
  // depends on how it is cut into blocks.
  const std::vector<float> a = renderSamples(joined, 14400, 256);
  const std::vector<float> b = renderSamples(single, 14400, 1000);
  double worst = 0;
  for (std::size_t n = 0; n < a.size(); ++n) worst = std::max(worst, double{std::abs(a[n] - b[n])});
  EXPECT_LT(worst, 1e-6);
}

TEST(Synthesizer, AChangeOfFrequencyWithoutARestKeepsPhaseAndLevel) {
  Synthesizer synth = makeSynth();
  const std::int64_t junction = 4800;
  synth.play({500, kT0 + 0.01, kT0 + seconds(junction)});
  synth.play({700, kT0 + seconds(junction), kT0 + 0.2});
  const std::vector<float> x = renderSamples(synth, 9600);
  // No jump: a sample never moves more than the faster sine can in one step.
  const double maxStep = kGain * 2 * std::sin(std::numbers::pi * 700 / kRate) * 1.001;
  for (auto n = static_cast<std::size_t>(junction - 1000); n < static_cast<std::size_t>(junction + 1000);
       ++n) {
    ASSERT_LE(std::abs(x[n + 1] - x[n]), maxStep) << n;
  }
  // No dip: full-level peaks right before and after the junction.
  const auto peak = [&](std::int64_t from) {
    // 48 samples are half a period at 500 Hz and more than that at 700 Hz, so the window holds a
    // peak of either sign wherever the phase stands.
    const auto b = x.begin() + from;
    return *std::max_element(b, b + 48, [](float a, float c) { return std::abs(a) < std::abs(c); });
  };
  EXPECT_GT(std::abs(peak(junction - 48)), 0.99 * kGain);
  EXPECT_GT(std::abs(peak(junction)), 0.99 * kGain);
}

TEST(Synthesizer, StopFadesOutQuicklyAndDropsWhatWaits) {
  Synthesizer synth = makeSynth();
  synth.play({kQuarterRate, kT0 + 0.01, kT0 + 1.0});
  synth.play({kRestFrequency, kT0 + 1.0, kT0 + 1.1});
  synth.play({kQuarterRate, kT0 + 1.1, kT0 + 1.2});
  std::vector<float> x = renderSamples(synth, 9600);  // 200 ms
  const std::int64_t stopAt = 12000;                  // 250 ms
  // The stop lies 50 ms beyond what has been rendered, so it must take effect at its own moment,
  // sample 12000, and not at the next render.
  synth.stop(kT0 + seconds(stopAt));
  synth.play({kQuarterRate, kT0 + 0.5, kT0 + 0.6});  // after the stop, a new tone sounds
  const std::vector<float> rest = renderSamples(synth, std::size_t{2} * 48000);
  x.insert(x.end(), rest.begin(), rest.end());

  EXPECT_NEAR(envelopeAt(x, stopAt - 1), 1.0, 1e-4);
  const std::int64_t fadeEnd = stopAt + 240;  // the ramp time, 5 ms
  double previous = 1.0;
  for (std::int64_t n = stopAt; n < fadeEnd; ++n) {
    const double env = envelopeAt(x, static_cast<std::size_t>(n));
    ASSERT_LE(env, previous + 1e-6) << n;
    // The steepest step of a 240-sample raised cosine is pi / 240 / 2, about 0.0065 of full level;
    // 5 % is allowed on top. Unlike a normal fall, this fade begins at the stop instead of being
    // centred on it.
    ASSERT_LE(previous - env, std::numbers::pi / 240 / 2 * 1.05) << "a click at " << n;
    previous = env;
  }
  const auto from = x.begin() + fadeEnd + 1;
  const auto newTone = x.begin() + 24000 - 120;
  EXPECT_TRUE(std::all_of(from, newTone, [](float v) { return v == 0.0f; }));
  EXPECT_NEAR(envelopeAt(x, 24000), 0.5, 1e-4);
  EXPECT_NEAR(envelopeAt(x, 26400), 1.0, 1e-4);
  EXPECT_TRUE(std::all_of(x.begin() + 28800 + 121, x.end(), [](float v) { return v == 0.0f; }))
      << "the tones queued before the stop must not sound";
}

TEST(Synthesizer, ALateSegmentStartsWithoutAClickAndEndsOnTime) {
  Synthesizer synth = makeSynth();
  std::vector<float> x = renderSamples(synth, 2400);  // already 50 ms rendered
  // Its start, sample 1920, has already been rendered, while its end, sample 4800, is still to
  // come. It therefore counts as late but is not dropped.
  synth.play({kQuarterRate, kT0 + 0.04, kT0 + 0.1});
  const std::vector<float> rest = renderSamples(synth, 4800);
  x.insert(x.end(), rest.begin(), rest.end());
  EXPECT_EQ(synth.lateSegments(), 1u);
  EXPECT_LT(envelopeAt(x, 2401), 0.05);  // rises from zero where it is, no step
  EXPECT_NEAR(envelopeAt(x, 2400 + 300), 1.0, 1e-4);
  EXPECT_NEAR(envelopeAt(x, 4800), 0.5, 1e-4);
}

// After the device lost time, what lay in the lost time is gone and what follows keeps its
// own moment on the clock; nothing moves while a tone sounds.
TEST(Synthesizer, SkippingLostTimeDropsWhatItHeldAndKeepsLaterTonesOnTheirMoments) {
  Synthesizer synth = makeSynth();
  synth.play({kQuarterRate, kT0 + 0.1, kT0 + 0.2});
  synth.play({kQuarterRate, kT0 + 0.3, kT0 + 0.4});
  ASSERT_TRUE(synth.skipLostTime(12000));  // 0.25 s: the first tone is lost whole
  EXPECT_EQ(synth.lateSegments(), 1u);
  EXPECT_NEAR(synth.timeOfSample(0), kT0 + 0.25, 1e-9);
  const std::vector<float> x = renderSamples(synth, 4000);
  // The 4000 samples rendered so far end inside the second tone, which runs from sample 2400 to
  // 7200. Had the refused skip moved the time by a sample anyway, the falling edge checked at 7200
  // would shift.
  EXPECT_FALSE(synth.skipLostTime(1)) << "nothing moves while a tone sounds";
  const std::vector<float> tail = renderSamples(synth, 8000);
  std::vector<float> all = x;
  all.insert(all.end(), tail.begin(), tail.end());
  EXPECT_LT(envelopeAt(all, 1000), 1e-6);
  // Sample 0 now stands for kT0 + 0.25, so the tone at kT0 + 0.3 begins 0.05 s later, at sample
  // 2400.
  EXPECT_NEAR(envelopeAt(all, 2400), 0.5, 1e-4);
  EXPECT_NEAR(envelopeAt(all, 7200), 0.5, 1e-4);
  EXPECT_LT(envelopeAt(all, 9000), 1e-6);
}

}  // namespace
}  // namespace console
