#pragma once
// The tone generator's model timeline. It decides when each tone starts and ends and when a
// call to sound() may return; the sink renders what it is given. At most one tone waits
// behind the one that plays.

#include <vector>

#include "console/tone_sink.h"

namespace console {

class ToneQueue {
 public:
  // `grace`: a tone queued this little after the previous one ended still starts exactly
  // where the previous one ended, so scheduling jitter never moves an edge.
  ToneQueue(ToneSink& sink, double grace) : sink_(sink), grace_(grace) {}
  void setGrace(double grace) { grace_ = grace; }

  // The moment from which a tone may be queued: the last queued tone has started and has
  // less than 1/16 tick left. At once (any time) when nothing is queued.
  double readyAt() const;
  // Queues a tone at `now` (which must not be before readyAt()). `ticks` > 0.
  void queue(int frequency, float ticks, double now);
  // Where the last queued tone ends (0 when nothing is queued).
  double endsAt() const { return any_ ? lastEnd_ : 0; }
  // Duration 0: stops the sound at `now` and drops the queue.
  void stop(double now);
  // When the last queued tone that sounds (not a rest) ends; 0 before the first.
  double lastMarkEnd() const { return lastMarkEnd_; }

  // The tones queued between these two make one character (the code sender's).
  void beginCharacter();
  void endCharacter() { characterOpen_ = false; }
  // The process was stopped at `stoppedAt` (Ctrl-Z), the sound with it, and goes on at `now`.
  // A character that had not sounded whole by then is queued again from its first tone, so
  // the learner hears it whole; the tones the sender queues next follow it.
  void resend(double stoppedAt, double now);

 private:
  ToneSink& sink_;
  double grace_;
  bool any_ = false;
  double lastStart_ = 0;
  double lastEnd_ = 0;
  double lastMarkEnd_ = 0;
  struct Queued {
    int frequency;
    float ticks;
  };
  std::vector<Queued> character_;  // the tones of the character being sent
  bool characterOpen_ = false;
  double characterMarkEnd_ = 0;  // where its last mark ends
};

// A tick is 1/18.2 second; the durations are single precision as the programs compute them.
inline double ticksToSeconds(float ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }

}  // namespace console
