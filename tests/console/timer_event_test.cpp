#include "console/timer_event.h"

#include <gtest/gtest.h>

using console::TimerEvent;

namespace {
struct Counter {
  int fired = 0;
  TimerEvent timer;
  void arm(long long seconds, double now) {
    const auto count = [this] { ++fired; };
    timer.arm(seconds, count, now);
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

// A firing that falls due while suspended is held (one, however many intervals pass); what
// comes before the timer is switched on again decides whether it runs.
TEST(TimerEvent, AHeldFiringRunsAtSwitchOnUnlessOffArmOrDisarmForgetIt) {
  struct Case {
    const char* step;
    bool onBeforeSuspend;
    void (*before)(Counter&);
    int firedAtOn;
    TimerEvent::State state;
    int firedLater;  // after suspend, on (nothing held any more) and another interval
  };
  const Case cases[] = {
      {"nothing", true, [](Counter&) {}, 1, TimerEvent::State::On, 2},
      {"off", false, [](Counter& c) { c.timer.off(200); }, 0, TimerEvent::State::On, 1},
      {"arm", true, [](Counter& c) { c.arm(60, 200); }, 0, TimerEvent::State::On, 1},
      {"disarm", true, [](Counter& c) { c.timer.disarm(); }, 0, TimerEvent::State::Disarmed, 0},
  };
  for (const auto& k : cases) {
    Counter c;
    c.arm(60, 0);
    if (k.onBeforeSuspend) c.timer.on(0);
    c.timer.suspend(1);
    c.timer.service(61);
    c.timer.service(200);
    EXPECT_EQ(c.fired, 0) << k.step;
    EXPECT_TRUE(c.timer.held()) << k.step;
    k.before(c);
    c.timer.on(200);  // runs a held firing before it returns
    EXPECT_EQ(c.fired, k.firedAtOn) << k.step;
    EXPECT_EQ(c.timer.state(), k.state) << k.step;
    c.timer.suspend(200);
    c.timer.on(200);
    c.timer.service(1000);
    EXPECT_EQ(c.fired, k.firedLater) << k.step;
  }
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
