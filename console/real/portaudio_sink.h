#pragma once
// The sound card through PortAudio. A device thread opens it in the background, starts the
// stream for the first tone and stops it again a few seconds after the last one; the audio
// callback renders the timeline a fixed latency behind the machine clock. When there is no
// usable device, or it stops calling back, tones are dropped and the machine keeps its own
// pace; the program is told why after it has ended.

#include <cstdint>
#include <memory>
#include <string>

#include "console/tone_sink.h"

namespace console {

struct SoundOptions {
  double idleStopSeconds = 3.0;  // keep the stream running this long after the last tone
  double stallSeconds = 0.5;     // a running stream without a callback this long has failed
  double renderLag = 0;          // seconds; 0 works it out from the device's latency
};

struct SoundStats {
  bool open = false;
  bool running = false;
  bool failed = false;
  double sampleRate = 0;
  long framesPerBuffer = 0;
  double deviceLatency = 0;  // the output latency the host reported, seconds
  double renderLag = 0;      // how far behind the machine clock the callback renders
  std::uint64_t callbacks = 0;
  std::uint64_t underflows = 0;
  std::uint64_t lateSegments = 0;  // tones that arrived after their first sample was due
  std::uint64_t streamStarts = 0;
  // The furthest a paced block's end reached past the machine clock when it was rendered;
  // negative is the margin left for tones asked for at the last moment.
  double closestAhead = -1;
  std::uint64_t shifts = 0;  // times the timeline moved later in a rest to keep that margin
};

class PortAudioSink final : public ToneSink {
 public:
  explicit PortAudioSink(const SoundOptions& options = {});
  ~PortAudioSink() override;
  PortAudioSink(const PortAudioSink&) = delete;
  PortAudioSink& operator=(const PortAudioSink&) = delete;

  void play(const ToneSegment& segment) override;
  void stop(double at) override;
  std::string afterEndNote() const override;

  // For tests and measurements: waits until the device is open or has failed.
  bool waitUntilOpen(double timeoutSeconds) const;
  SoundStats stats() const;

  struct Engine;

 private:
  std::shared_ptr<Engine> engine_;
};

}  // namespace console
