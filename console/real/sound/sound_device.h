#pragma once
// What the real sound sinks (libpulse, ALSA) share: their options, the figures they
// report for tests and benchmarks, and how a test waits for one to come up.

#include <cstdint>
#include <string>

#include "console/tone_sink.h"

namespace console {

struct SoundOptions {
  double idleStopSeconds = 3.0;  // keep the stream running this long after the last tone
  double stallSeconds = 0.5;     // a running stream that asks for nothing this long is lost
  double retrySeconds = 1.0;     // after a loss, the next tone tries again this much later (from
                                 // the third failed try on, twice as long each time, up to 30 s)
  std::string device;            // a sink or device name; empty is the default
};

struct SoundStats {
  bool open = false;
  bool running = false;
  bool failed = false;  // silent now; the next tone after the retry delay tries again
  double sampleRate = 0;
  long framesPerBuffer = 0;  // the block the device asks for while it plays
  double deviceLatency = 0;  // what the device or server reported, seconds
  double renderLag = 0;      // how far behind the machine clock the blocks are rendered
  std::uint64_t callbacks = 0;
  std::uint64_t underflows = 0;
  // Writes placed anew after an underflow the server did not get over (it read on past all
  // we wrote): each moves the tones after it by what the server had run ahead.
  std::uint64_t resyncs = 0;
  std::uint64_t lateSegments = 0;  // tones that arrived after their first sample was due
  std::uint64_t streamStarts = 0;
  std::uint64_t losses = 0;  // streams given up (server gone, stopped, stalled)
  std::uint64_t tries = 0;   // streams the sink tried to start, those that failed included
  // The furthest a block's end reached past the machine clock when it was rendered;
  // negative is the margin left for tones asked for at the last moment.
  double closestAhead = -1;
  // Times the timeline jumped to the clock because the device had lost time (an underrun, a
  // suspended stream, this process stopped): the only moves of a rest there are.
  std::uint64_t timelineMoves = 0;
  // The last tone that came after silence: from the moment it was asked for to the moment
  // its first sample was handed to the device, seconds.
  double lastOnsetRenderDelay = 0;
  // How much faster than the machine's the program's clock runs (the device's rate), and the
  // lag the stream keeps between a moment on it and its sound, seconds.
  double clockRateAhead = 0;
  double lagKept = 0;
};

class SoundDevice : public ToneSink {
 public:
  // For tests and measurements: waits until the device is open or has failed.
  virtual bool waitUntilOpen(double timeoutSeconds) const = 0;
  virtual SoundStats stats() const = 0;
};

}  // namespace console
