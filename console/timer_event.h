#pragma once
// The seconds timer event: armed with an interval and a handler, then on, off or suspended.
// It never interrupts anything: the machine calls service() where the program waits, and
// on() runs a held firing before it returns.

#include <functional>

namespace console {

class TimerEvent {
 public:
  enum class State { Disarmed, Off, On, Suspended };

  // Counts from `now`; the timer starts off, and a held firing is forgotten.
  void arm(long long intervalSeconds, std::function<void()> handler, double now);
  void disarm();
  void on(double now);
  void off(double now);
  void suspend(double now);
  // Accounts for the intervals that elapsed up to `now`: runs the handler when on, holds
  // one firing when suspended, forgets them when off.
  void service(double now);
  // When the handler would next run, or +infinity when it cannot run before a state change.
  double nextFiring() const;
  State state() const { return state_; }
  bool held() const { return held_; }

 private:
  bool elapse(double now);  // true when at least one interval elapsed since the last look
  void fire();

  State state_ = State::Disarmed;
  double interval_ = 0;
  double nextDeadline_ = 0;
  bool held_ = false;
  std::function<void()> handler_;
};

}  // namespace console
