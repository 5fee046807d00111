#pragma once
// Seconds on the program's clock, counted from the first call in this process. The real
// platform, the sound sinks and the timer all measure time on this one scale. It never goes
// back and never jumps; it runs at the steady clock's own rate until the sound sink whose
// stream plays sets the rate its device plays at. A card's clock and the machine's differ by
// parts in ten thousand (a null sink's, by up to one in a thousand), and over a long run a
// timeline paced by the machine's would run the device's queue dry, or let it grow: on the
// device's rate, a tone asked for at a moment sounds the same lag later all run long.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace console {

// The steady clock itself, on the same origin as the program's clock.
inline double machineSeconds() {
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

namespace clock_detail {

// The program's clock is `fromProgram + (machine - fromMachine) * rate`; a version that is odd
// while the three change, so a reader on any thread takes a consistent set without a lock.
struct ProgramClock {
  std::atomic<std::uint32_t> version{0};
  std::atomic<double> fromMachine{0};
  std::atomic<double> fromProgram{0};
  std::atomic<double> rate{1};

  double now() {
    // Acquire loads throughout, so none of the fields is read after the second look at the
    // version (and no fence, which ThreadSanitizer cannot follow).
    for (;;) {
      const std::uint32_t before = version.load(std::memory_order_acquire);
      const double machine = machineSeconds();
      const double base = fromMachine.load(std::memory_order_acquire);
      const double program = fromProgram.load(std::memory_order_acquire);
      const double r = rate.load(std::memory_order_acquire);
      if ((before & 1u) == 0 && version.load(std::memory_order_acquire) == before) {
        return program + (machine - base) * r;
      }
    }
  }

  // Goes on from where it is at `rate`.
  void setRate(double newRate) {
    std::uint32_t seen = version.load(std::memory_order_relaxed);
    do {
      seen &= ~1u;  // wait for an even version: another writer is done
    } while (
        !version.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Release stores: none of them is seen before the odd version.
    const double machine = machineSeconds();
    const double program =
        fromProgram.load(std::memory_order_relaxed) +
        (machine - fromMachine.load(std::memory_order_relaxed)) * rate.load(std::memory_order_relaxed);
    fromMachine.store(machine, std::memory_order_release);
    fromProgram.store(program, std::memory_order_release);
    rate.store(newRate, std::memory_order_release);
    version.store(seen + 2, std::memory_order_release);
  }
};

inline ProgramClock programClock;

}  // namespace clock_detail

// Its reading of the steady clock sets the origin where this is the first call.
inline double steadySeconds() { return clock_detail::programClock.now(); }

// From now on the program's clock runs `rate` times as fast as the steady clock.
inline void setClockRate(double rate) { clock_detail::programClock.setRate(rate); }
inline double clockRate() { return clock_detail::programClock.rate.load(std::memory_order_relaxed); }

}  // namespace console
