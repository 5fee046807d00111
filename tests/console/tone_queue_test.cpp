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

// A tone queued a little after the one before ended joins it as long as the stream that
// plays it stays that far behind the clock: a prompt stream (a key waits for it) keeps less
// time in hand than a relaxed one, and takes a later tone as one that starts anew.
TEST(ToneQueueGrace, ATonesGraceIsTheOneOfTheUrgencyInForce) {
  struct Case {
    console::ToneUrgency urgency;
    double late;  // after the tone before ended
    bool joins;
  };
  for (const Case& c :
       {Case{console::ToneUrgency::Relaxed, 0.005, true}, Case{console::ToneUrgency::Prompt, 0.005, false},
        Case{console::ToneUrgency::Prompt, 0.0005, true}}) {
    ScriptedPlatform platform;
    platform.promptGrace = 0.001;
    platform.relaxedGrace = 0.008;
    Machine machine(platform);
    machine.setToneUrgency(console::ToneUrgency::Relaxed);
    machine.setToneUrgency(c.urgency);
    machine.sound(700, 1);
    platform.advance(kTick + c.late);
    machine.sound(700, 1);
    const auto& segments = platform.tones.segments;
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[1].start, c.joins ? segments[0].end : kTick + c.late)
        << (c.urgency == console::ToneUrgency::Prompt ? "prompt" : "relaxed") << ", " << c.late * 1e3
        << " ms late";
  }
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

// Ctrl-Z in the middle of a character, and `fg`: the character is sent again whole from the
// moment the program goes on, and what the sender queues next follows it without a gap. A
// character that had sounded whole (only its pause was left) is not sent again.
TEST_F(ToneQueueTest, ACharacterStoppedBeforeItHadSoundedWholeIsSentAgainWhole) {
  struct Case {
    const char* what;
    double stopAt;      // ticks after the start
    std::size_t again;  // tones queued again after the stop
  };
  constexpr int kRest = 32767;
  for (const Case c : {Case{"in the first dash", 1.0, 2}, Case{"in the last dash", 6.5, 6},
                       Case{"in the pause after it", 9.5, 0}}) {
    SCOPED_TRACE(c.what);
    ScriptedPlatform p;
    Machine m{p};
    const auto k = [&](bool stopInside) {  // K: dash, dot, dash, then the pause
      m.beginCharacter();
      const float ticks[] = {3, 1, 1, 1, 3, 1};
      for (std::size_t i = 0; i < 6; ++i) {
        m.sound(i % 2 == 0 ? 700 : kRest, ticks[i]);
        if (stopInside && i == 1) p.stopProcess(c.stopAt * kTick, 2.0);
      }
      m.sound(kRest, 5);
      m.endCharacter();
    };
    k(c.stopAt < 2);
    if (c.stopAt >= 2) p.stopProcess(c.stopAt * kTick, 2.0);
    m.sound(700, 1);  // the next character's first tone
    const std::vector<console::ToneSegment>& all = p.tones.segments;
    const double resumed = c.stopAt * kTick + 2.0;
    std::size_t first = 0;
    while (first < all.size() && all[first].start < resumed - 1e-9) ++first;
    const std::size_t after = all.size() - first;
    ASSERT_EQ(after, c.again == 0 ? 1u : 8u) << "the character from its first tone, then the next";
    if (c.again > 0) {
      const int expected[] = {700, kRest, 700, kRest, 700, kRest, kRest, 700};
      for (std::size_t i = 0; i < after; ++i) {
        EXPECT_EQ(all[first + i].frequency, expected[i]) << i;
        if (i > 0) {
          EXPECT_DOUBLE_EQ(all[first + i].start, all[first + i - 1].end) << i;
        }
      }
      EXPECT_NEAR(all[first].start, resumed, 1e-9);
      EXPECT_NEAR(all[first].end - all[first].start, 3 * kTick, 1e-7);
    }
  }
}
