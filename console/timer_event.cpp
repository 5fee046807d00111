/*
 * Keeps a deadline that moves on in whole intervals; on, off and suspend first settle the elapsed
 * time under the old state, so intervals that pass while off never fire later.
 */
#include "console/timer_event.h"

#include <cmath>
#include <limits>

namespace console {

void TimerEvent::arm(long long intervalSeconds, std::function<void()> handler, double now) {
  interval_ = static_cast<double>(intervalSeconds);
  handler_ = std::move(handler);
  nextDeadline_ = now + interval_;
  held_ = false;
  state_ = State::Off;
}

void TimerEvent::disarm() {
  state_ = State::Disarmed;
  handler_ = nullptr;
  held_ = false;
}

bool TimerEvent::elapse(double now) {
  // An interval of zero or less never elapses, so the division below never meets a zero.
  if (state_ == State::Disarmed || interval_ <= 0 || now < nextDeadline_) return false;
  // Several missed intervals count as one firing, and the deadline keeps its rhythm: interval 10,
  // deadline 10 and now 35 give missed 3 and deadline 40.
  const double missed = std::floor((now - nextDeadline_) / interval_) + 1;
  nextDeadline_ += missed * interval_;
  return true;
}

void TimerEvent::fire() {
  held_ = false;
  if (handler_) {
    auto handler = handler_;  // the handler may re-arm the timer
    handler();
  }
}

void TimerEvent::service(double now) {
  if (!elapse(now)) return;
  if (state_ == State::On) {
    fire();
  } else if (state_ == State::Suspended) {
    held_ = true;
  }
}

void TimerEvent::on(double now) {
  if (state_ == State::Disarmed) return;
  // Must precede the state change: a suspended timer may become held here, and is then fired
  // below.
  service(now);
  state_ = State::On;
  if (held_) fire();
}

void TimerEvent::off(double now) {
  if (state_ == State::Disarmed) return;
  service(now);
  state_ = State::Off;
  held_ = false;
}

void TimerEvent::suspend(double now) {
  if (state_ == State::Disarmed) return;
  service(now);
  state_ = State::Suspended;
}

double TimerEvent::nextFiring() const {
  return state_ == State::On ? nextDeadline_ : std::numeric_limits<double>::infinity();
}

}  // namespace console
