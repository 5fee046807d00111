// The tone generator's queue rules on the scripted machine.
#include <gtest/gtest.h>

#include <cmath>

#include "console/machine.h"
#include "console/scripted_platform.h"

using console::DeviceError;
using console::Machine;
using console::ScriptedPlatform;

namespace {
constexpr double kTick = 1 / 18.2;

class ToneQueueTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
  Machine machine{platform};
  const std::vector<console::ToneSegment>& segments() const { return platform.tones.segments; }
};
}  // namespace

TEST_F(ToneQueueTest, ReturnsOnceTheQueuedToneIsNextSoTheProgramRunsOneToneAhead) {
  machine.sound(700, 2);  // queue empty: taken at once
  EXPECT_DOUBLE_EQ(platform.now(), 0);
  machine.sound(32767, 1);  // one tone may wait behind the playing one
  EXPECT_NEAR(platform.now(), 2 * kTick - kTick / 16, 1e-12);
  machine.sound(700, 3);
  EXPECT_NEAR(platform.now(), 3 * kTick - kTick / 16, 1e-12);
  ASSERT_EQ(segments().size(), 3u);
  EXPECT_EQ(segments()[1].frequency, 32767);
  // Back to back, without gaps.
  EXPECT_DOUBLE_EQ(segments()[1].start, segments()[0].end);
  EXPECT_DOUBLE_EQ(segments()[2].start, segments()[1].end);
  EXPECT_NEAR(segments()[2].end, 6 * kTick, 1e-12);
}

TEST_F(ToneQueueTest, ShortTonesNeverLetTwoWaitBehindThePlayingOne) {
  machine.sound(700, 1);
  machine.sound(700, 0.03f);  // shorter than a sixteenth of a tick
  machine.sound(700, 0.03f);
  // The third call had to wait until the second tone started playing.
  EXPECT_GE(platform.now(), segments()[1].start);
}

TEST_F(ToneQueueTest, DurationsAreHonouredFinerThanAThirtySecondOfATick) {
  machine.sound(700, 1.0f / 32);
  machine.sound(700, 0.99273f);
  EXPECT_NEAR(segments()[0].end - segments()[0].start, kTick / 32, 1e-9);
  EXPECT_NEAR(segments()[1].end - segments()[1].start, 0.99273 * kTick, 1e-7);
}

TEST_F(ToneQueueTest, NoDriftOverTenThousandElements) {
  const float dot = 21.84f / 22;
  for (int i = 0; i < 10000; ++i) machine.sound((i % 2) != 0 ? 32767 : 700, dot);
  const double expected = 10000 * static_cast<double>(dot) * kTick;
  EXPECT_NEAR(segments().back().end, expected, 1e-9);
}

TEST_F(ToneQueueTest, DurationZeroStopsAndDiscardsTheQueue) {
  machine.sound(700, 10);
  machine.sound(700, 10);
  machine.sound(700, 0);
  ASSERT_EQ(platform.tones.stops.size(), 1u);
  EXPECT_EQ(platform.tones.stops[0].segmentsBefore, 2u);
  const double stoppedAt = platform.now();
  machine.sound(700, 1);  // the queue is empty again: taken at once, starting now
  EXPECT_DOUBLE_EQ(platform.now(), stoppedAt);
  EXPECT_DOUBLE_EQ(segments().back().start, stoppedAt);
}

TEST_F(ToneQueueTest, AToneAfterTheQueueRanDryStartsWhenItIsQueued) {
  machine.sound(700, 1);
  platform.advance(5);
  machine.sound(700, 1);
  EXPECT_DOUBLE_EQ(segments()[1].start, 5);
}

TEST_F(ToneQueueTest, IllegalArgumentsAreRefused) {
  const std::pair<int, float> bad[] = {{36, 1},   {0, 1},          {-700, 1},  {32768, 1},
                                       {700, -1}, {700, INFINITY}, {700, NAN}, {700, 65536}};
  for (const auto& [frequency, ticks] : bad) {
    try {
      machine.sound(frequency, ticks);
      ADD_FAILURE() << frequency << " Hz, " << ticks << " ticks was accepted";
    } catch (const DeviceError& error) {
      EXPECT_EQ(error.message(), "Illegal function call");
      EXPECT_EQ(error.where().rfind("sound " + std::to_string(frequency) + ", ", 0), 0u) << error.where();
    }
  }
  EXPECT_NO_THROW(machine.sound(37, 1));
  EXPECT_TRUE(segments().size() == 1);
}

TEST_F(ToneQueueTest, TheTimerRunsWhileTheProgramWaitsForTheQueue) {
  int fired = 0;
  machine.armTimer(1, [&] { ++fired; });
  machine.timerOn();
  machine.sound(700, 36.4f);  // two seconds
  machine.sound(700, 1);
  EXPECT_EQ(fired, 1);
  machine.sound(700, 1);  // waits until the second tone has nearly sounded, past two seconds
  EXPECT_EQ(fired, 2);
}
