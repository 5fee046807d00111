#include "console/timer_event.h"

#include <gtest/gtest.h>

using console::TimerEvent;

namespace {
struct Counter {
  int fired = 0;
  TimerEvent timer;
  void arm(long long seconds, double now) {
    timer.arm(
        seconds, [this] { ++fired; }, now);
  }
};
}  // namespace

TEST(TimerEvent, FiresOnlyWhileOnAndCountsFromArming) {
  Counter c;
  c.arm(60, 100);
  c.timer.service(200);  // armed but off: elapsed intervals are ignored
  EXPECT_EQ(c.fired, 0);
  c.timer.on(200);
  EXPECT_EQ(c.fired, 0);
  EXPECT_DOUBLE_EQ(c.timer.nextFiring(), 220);
  c.timer.service(219.9);
  EXPECT_EQ(c.fired, 0);
  c.timer.service(220);
  EXPECT_EQ(c.fired, 1);
  c.timer.service(400);  // several intervals missed: one firing
  EXPECT_EQ(c.fired, 2);
  EXPECT_DOUBLE_EQ(c.timer.nextFiring(), 460);
}

TEST(TimerEvent, SuspendHoldsOneFiringUntilSwitchedOn) {
  Counter c;
  c.arm(60, 0);
  c.timer.on(0);
  c.timer.suspend(1);
  c.timer.service(61);
  c.timer.service(200);
  EXPECT_EQ(c.fired, 0);
  EXPECT_TRUE(c.timer.held());
  c.timer.on(200);  // runs the held firing before it returns
  EXPECT_EQ(c.fired, 1);
  c.timer.suspend(200);
  c.timer.on(200);  // nothing held any more
  EXPECT_EQ(c.fired, 1);
}

TEST(TimerEvent, OffArmAndDisarmForgetAHeldFiring) {
  Counter c;
  c.arm(10, 0);
  c.timer.suspend(0);
  c.timer.service(15);
  c.timer.off(15);
  c.timer.on(15);
  EXPECT_EQ(c.fired, 0);

  c.timer.suspend(15);
  c.timer.service(25);
  c.arm(10, 25);
  c.timer.on(25);
  EXPECT_EQ(c.fired, 0);

  c.timer.disarm();
  c.timer.on(100);
  c.timer.service(1000);
  EXPECT_EQ(c.fired, 0);
  EXPECT_EQ(c.timer.state(), TimerEvent::State::Disarmed);
}

TEST(TimerEvent, LongIntervalsDoNotFireEarly) {
  Counter c;
  c.arm(60000, 0);  // a limit of 1000 minutes
  c.timer.on(0);
  c.timer.service(59999.9);
  EXPECT_EQ(c.fired, 0);
  c.timer.service(60000);
  EXPECT_EQ(c.fired, 1);
}
