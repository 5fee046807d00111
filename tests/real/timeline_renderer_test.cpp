// The timeline as the real sinks render it: when it counts as idle.
#include "console/real/sound/timeline_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace console {
namespace {

// A sink stops its stream after seconds of silence. The rests of a run are not that silence:
// at 5 wpm the gap between two words (a dot, a character pause and a word pause) lasts
// 3.12 s, and the tone after it must find the stream still running.
TEST(TimelineRenderer, SilenceCountsFromTheEndOfTheLastRest) {
  TimelineRenderer timeline;
  timeline.configure(48000);
  timeline.restart();
  const double t0 = 1.0;
  const double restEnd = t0 + 0.24 + 3.12;
  ASSERT_TRUE(timeline.push({false, {700, t0, t0 + 0.24}}));
  ASSERT_TRUE(timeline.push({false, {kRestFrequency, t0 + 0.24, restEnd}}));
  std::vector<float> block(480);  // 10 ms
  double now = t0;
  for (; now < restEnd; now += 0.010) {
    timeline.render(block.data(), block.size(), now);
    ASSERT_LT(timeline.quietSamples(), 0) << "idle " << now - t0 << " s into the run";
  }
  for (; now < restEnd + 0.5; now += 0.010) timeline.render(block.data(), block.size(), now);
  EXPECT_GT(timeline.quietSamples(), 48000 * 4 / 10);  // about 0.5 s less the render lag
}

// A sound server may ask for little or much at a stream's first request. The lag between a
// moment on the clock and its sound is the queue the stream is to hold and the margin either
// way, and a tone asked for later is rendered with that same lag: its first sample sits the
// lag before the clock when the block that carries it is handed over.
TEST(TimelineRenderer, TheLagIsTheQueueAndTheMarginWhateverTheFirstRequest) {
  struct Case {
    double margin, queued;
    std::size_t firstBlock;  // frames
    double lag;
  };
  for (const Case& c : {Case{0.003, 0.013, 96, 0.016}, Case{0.003, 0.013, 624, 0.016},
                        Case{0.010, 0.0, 960, 0.030}, Case{0.010, 0.0, 240, 0.015}}) {
    SCOPED_TRACE(::testing::Message()
                 << "margin " << c.margin << ", queued " << c.queued << ", first block " << c.firstBlock);
    TimelineRenderer timeline;
    timeline.configure(48000);
    timeline.restart(c.margin, c.queued);
    const double t0 = 5.0;
    std::vector<float> block(c.firstBlock);
    timeline.render(block.data(), block.size(), t0);
    EXPECT_NEAR(timeline.lag(), c.lag, 1e-9);
    EXPECT_NEAR(timeline.renderedUntil(), t0 - c.lag + static_cast<double>(c.firstBlock) / 48000, 1e-6);
    // The clock makes due the rest of the queue at once, then what passes.
    EXPECT_EQ(timeline.dueFrames(t0, 100000, c.margin),
              static_cast<std::size_t>(std::lround((c.lag - c.margin) * 48000)) -
                  std::min(c.firstBlock, static_cast<std::size_t>(std::lround((c.lag - c.margin) * 48000))));
    // A tone asked for 0.1 s later, its block handed over when the clock has made it due.
    const double toneAt = t0 + 0.1;
    ASSERT_TRUE(timeline.push({false, {700, toneAt, toneAt + 0.05}}));
    double now = t0;
    std::size_t firstLoud = 0;
    std::int64_t rendered = static_cast<std::int64_t>(c.firstBlock);
    std::vector<float> small(48);  // 1 ms
    while (firstLoud == 0 && now < t0 + 0.5) {
      now += 0.001;
      for (std::size_t due = timeline.dueFrames(now, small.size()); due > 0;
           due = timeline.dueFrames(now, small.size())) {
        timeline.render(small.data(), due, now);
        for (std::size_t k = 0; k < due && firstLoud == 0; ++k) {
          if (std::abs(small[k]) > 1e-6f) firstLoud = static_cast<std::size_t>(rendered) + k;
        }
        rendered += static_cast<std::int64_t>(due);
      }
    }
    ASSERT_GT(firstLoud, 0u) << "the tone sounds";
    // The rise begins half its length before the tone's moment; the sample's moment on the
    // clock is where the first block began plus its place.
    const double firstLoudAt = t0 - c.lag + static_cast<double>(firstLoud) / 48000;
    EXPECT_NEAR(firstLoudAt, toneAt - 0.0025, 0.0001);
  }
}

std::unique_ptr<BandProcessor> noisyReceiver() {
  BandSetup setup;
  setup.conditions.noiseSnrDb = 0;
  return std::make_unique<BandProcessor>(setup, nullptr);
}

// A run's band conditions: the noise sounds from their start, between the tones too, keeps
// the stream from counting as idle however long the run waits, and ends at their end.
TEST(TimelineRenderer, BandConditionsSoundThroughTheRunAndKeepItFromIdling) {
  TimelineRenderer timeline;
  timeline.configure(48000);
  timeline.restart();
  std::vector<float> block(480);  // 10 ms
  double now = 1.0;
  timeline.render(block.data(), block.size(), now);
  ASSERT_TRUE(timeline.startReceiver(noisyReceiver(), now));
  EXPECT_FALSE(timeline.quiet()) << "a stream is wanted for the conditions alone";
  ASSERT_TRUE(timeline.push({false, {700, now + 0.1, now + 0.2}}));
  const double end = now + 6;  // a run waiting long after its only tone
  double quietest = 1;
  for (now += 0.01; now < end; now += 0.010) {
    timeline.render(block.data(), block.size(), now);
    ASSERT_LT(timeline.quietSamples(), 0) << now;
    if (now > 1.1) {
      double power = 0;
      for (const float x : block) power += x * x;
      quietest = std::min(quietest, power / static_cast<double>(block.size()));
    }
  }
  EXPECT_GT(quietest, 1e-4) << "noise in every block, between the tones too";
  ASSERT_TRUE(timeline.endReceiver(end));
  for (int i = 0; i < 10; ++i, now += 0.010) timeline.render(block.data(), block.size(), now);
  for (const float x : block) ASSERT_EQ(x, 0.0f) << "silent once the conditions ended";
  EXPECT_TRUE(timeline.quiet());
  for (int i = 0; i < 10; ++i, now += 0.010) timeline.render(block.data(), block.size(), now);
  EXPECT_GT(timeline.quietSamples(), 0);
}

// News of the run's start and end that comes after their moments were rendered (a stream
// that started late, an Esc handled late): the noise still comes in over 20 ms from the
// first sample it sounds in and goes out over 20 ms, never a step at either end.
TEST(TimelineRenderer, BandConditionsFadeInAndOutHoweverLateTheyAreTold) {
  TimelineRenderer timeline;
  timeline.configure(48000);
  timeline.restart();
  std::vector<float> block(480);
  std::vector<float> heard;
  double now = 1.0;
  const auto renderFor = [&](double seconds) {
    for (const double until = now + seconds; now < until; now += 0.010) {
      timeline.render(block.data(), block.size(), now);
      heard.insert(heard.end(), block.begin(), block.end());
    }
  };
  renderFor(0.2);
  ASSERT_TRUE(timeline.startReceiver(noisyReceiver(), now - 0.5));
  const std::size_t started = heard.size();
  renderFor(1);
  ASSERT_TRUE(timeline.endReceiver(now - 0.5));
  const std::size_t ended = heard.size();
  renderFor(0.5);
  const auto power = [&](std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(heard[i]) * heard[i];
    return sum / static_cast<double>(to - from);
  };
  const double steady = power(started + 4800, ended);
  EXPECT_LT(power(started, started + 96), steady / 20);
  EXPECT_GT(power(started + 960, started + 1920), steady / 2);
  EXPECT_GT(power(ended, ended + 96), steady / 2);
  EXPECT_LT(power(ended + 864, ended + 960), steady / 20);
  // The filter rings out for 20 ms more, then the receiver is gone.
  EXPECT_EQ(power(ended + 1921, heard.size()), 0);
  EXPECT_TRUE(timeline.quiet());
}

// A run's first tone starts with its conditions, its rise a little before: the receiver
// takes the whole tone, never its first samples clean and then the rest through the filter.
TEST(TimelineRenderer, ATonePutOnWithTheConditionsIsNotCutIntoTwo) {
  TimelineRenderer timeline;
  timeline.configure(48000);
  timeline.restart();
  std::vector<float> block(480);
  std::vector<float> heard;
  double now = 1.0;
  timeline.render(block.data(), block.size(), now);
  BandSetup setup;
  setup.conditions.filterWidthHz = 500;
  ASSERT_TRUE(timeline.startReceiver(std::make_unique<BandProcessor>(setup, nullptr), now + 0.1));
  ASSERT_TRUE(timeline.push({false, {700, now + 0.1, now + 0.2}}));
  for (int i = 0; i < 40; ++i) {
    now += 0.010;
    timeline.render(block.data(), block.size(), now);
    heard.insert(heard.end(), block.begin(), block.end());
  }
  float largestStep = 0;
  float loudest = 0;
  for (std::size_t i = 1; i < heard.size(); ++i) {
    largestStep = std::max(largestStep, std::abs(heard[i] - heard[i - 1]));
    loudest = std::max(loudest, std::abs(heard[i]));
  }
  EXPECT_GT(loudest, 0.1f);
  // A 700 Hz tone of amplitude a moves at most 2 pi 700 a / 48000 = 0.09 a a sample.
  EXPECT_LT(largestStep, 0.1f * loudest);
}

}  // namespace
}  // namespace console
