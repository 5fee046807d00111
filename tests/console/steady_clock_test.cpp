#include "console/steady_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace console {
namespace {

using namespace std::chrono_literals;

// The program's clock goes on where it was when its rate changes, and then runs at that rate
// against the steady clock; back at the machine's rate, it keeps what it gained.
TEST(ProgramClock, GoesOnWithoutAJumpAtTheRateItIsGiven) {
  const double before = steadySeconds();
  setClockRate(2.0);
  const double after = steadySeconds();
  EXPECT_GE(after, before);
  EXPECT_LT(after - before, 0.05) << "no jump where the rate changes";

  const double m0 = machineSeconds();
  const double p0 = steadySeconds();
  std::this_thread::sleep_for(50ms);
  const double p1 = steadySeconds();
  const double m1 = machineSeconds();
  // Both readings of the program's clock lie inside the steady clock's.
  EXPECT_LE(p1 - p0, 2.0 * (m1 - m0) + 1e-6);
  EXPECT_GE(p1 - p0, 2.0 * (m1 - m0) - 0.02);

  setClockRate(1.0);
  const double gained = steadySeconds() - machineSeconds();
  EXPECT_GT(gained, 0.04) << "what it ran ahead at twice the rate is kept";
  std::this_thread::sleep_for(50ms);
  EXPECT_NEAR(steadySeconds() - machineSeconds(), gained, 0.02);
  EXPECT_EQ(clockRate(), 1.0);
}

// Read on one thread while another changes its rate every few microseconds (the sound's
// thread does it ten times a second), the clock never goes back.
TEST(ProgramClock, NeverGoesBackWhileItsRateChanges) {
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int i = 0; !done.load(); ++i) {
      setClockRate(i % 2 == 0 ? 1.003 : 0.997);
      std::this_thread::sleep_for(10us);
    }
  });
  double last = steadySeconds();
  int backwards = 0;
  for (const double until = machineSeconds() + 0.05; machineSeconds() < until;) {
    const double now = steadySeconds();
    if (now < last) ++backwards;
    last = now;
  }
  done = true;
  changer.join();
  setClockRate(1.0);
  EXPECT_EQ(backwards, 0);
}

}  // namespace
}  // namespace console
