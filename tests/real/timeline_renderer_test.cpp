// The timeline as the real sinks render it: when it counts as idle.
#include "console/real/sound/timeline_renderer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace console
