/*
 * Chains tones end to start on the caller's clock and hands each to the sink at once.
 */
#include "console/tone_queue.h"

#include <algorithm>

namespace console {

namespace {
constexpr double kSixteenthTick = 1.0 / (16.0 * kTicksPerSecond);
}

double ToneQueue::readyAt() const {
  if (!any_) return 0;
  // For a tone shorter than 1/16 tick the first value falls before its start, so the start wins.
  return std::max(lastEnd_ - kSixteenthTick, lastStart_);
}

void ToneQueue::queue(int frequency, float ticks, double now) {
  const double start = (any_ && now <= lastEnd_ + grace_) ? lastEnd_ : now;
  const double end = start + ticksToSeconds(ticks);
  sink_.play(ToneSegment{frequency, start, end});
  any_ = true;
  lastStart_ = start;
  lastEnd_ = end;
  if (frequency != kRestFrequency) lastMarkEnd_ = end;
}

void ToneQueue::stop(double now) {
  sink_.stop(now);
  any_ = false;
}

}  // namespace console
