/*
 * Lays tones end to end on a timeline and hands each to the sink as a timed segment. Tones queued
 * while a character is open are also recorded. After a suspension, resend() replays that record
 * through queue().
 */
#include "console/tone_queue.h"

#include <algorithm>

namespace console {

namespace {
constexpr double kSixteenthTick = 1.0 / (16.0 * kTicksPerSecond);
}

double ToneQueue::readyAt() const {
  if (!any_) return 0;
  // A tone shorter than 1/16 tick would otherwise be ready before it starts, letting a second one
  // wait behind it.
  return std::max(lastEnd_ - kSixteenthTick, lastStart_);
}

void ToneQueue::queue(int frequency, float ticks, double now) {
  // With lastEnd_ 2.0 and grace_ 0.05, a call at 2.03 starts at 2.0, one at 2.06 at 2.06.
  const double start = (any_ && now <= lastEnd_ + grace_) ? lastEnd_ : now;
  const double end = start + ticksToSeconds(ticks);
  sink_.play(ToneSegment{frequency, start, end});
  any_ = true;
  lastStart_ = start;
  lastEnd_ = end;
  if (frequency != kRestFrequency) lastMarkEnd_ = end;
  if (characterOpen_) {
    character_.push_back({frequency, ticks});
    if (frequency != kRestFrequency) characterMarkEnd_ = end;
  }
}

void ToneQueue::beginCharacter() {
  character_.clear();
  characterOpen_ = true;
  characterMarkEnd_ = 0;
}

void ToneQueue::resend(double stoppedAt, double now) {
  const bool whole = !characterOpen_ && characterMarkEnd_ <= stoppedAt;
  if (character_.empty() || whole) return;
  // Copied because beginCharacter() clears character_ and queue() refills it during the loop.
  const std::vector<Queued> again = character_;
  const bool open = characterOpen_;
  beginCharacter();
  any_ = false;  // the queue was stopped with the sound
  for (const Queued& tone : again) queue(tone.frequency, tone.ticks, now);
  characterOpen_ = open;
}

void ToneQueue::stop(double now) {
  sink_.stop(now);
  any_ = false;
  character_.clear();  // what was stopped on purpose is never sent again
}

}  // namespace console
