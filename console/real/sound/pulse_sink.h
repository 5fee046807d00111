#pragma once
// The sound server through libpulse (PulseAudio, or PipeWire's pipewire-pulse). A device
// thread connects a playback stream for the first tone and disconnects it a few seconds
// after the last one; the server's write requests are answered on libpulse's own thread,
// each with a block of the timeline rendered a fixed lag behind the machine clock. A server
// that goes away, stops answering or is slow to start only silences the sink until the next
// tone after a short delay, which connects again.

#include <memory>
#include <string>

#include "console/real/sound/sound_device.h"

namespace console {

struct PulseStreamShape {
  double targetSeconds = 0.040;   // what the server keeps queued for us, at most
  double requestSeconds = 0.020;  // how much it asks for at a time
  double marginSeconds = 0.010;   // how far behind the clock the timeline is rendered
  // How much sound the server holds from the start: the lag between a key and its tone is
  // this and the margin. 0: what the server asks for first.
  double queuedSeconds = 0;
  // The server asks as soon as a request's worth is missing from the target, which is then our
  // queue alone, and its sink holds no more than a request beyond it (PA_STREAM_EARLY_REQUESTS).
  // Otherwise the server splits the target between our queue and the sink's latency.
  bool earlyRequests = false;
};

// Prompt: a key is heard about 16 ms later (13 ms queued, 3 ms behind the clock), at 250
// requests a second while the stream runs. The server may ask for more (up to 16 ms), and
// gets what the clock has made due. On PulseAudio's own server the same 16 ms (12 queued, 4
// behind the clock), its server asking as soon as 4 ms are missing: see
// PulseSink::Engine::askWhichServer. Relaxed: the queue the server asks for first (about
// 40 ms) and a tenth of the requests, where nothing waits for the sound.
struct PulseStreamShapes {
  PulseStreamShape prompt{0.016, 0.004, 0.003, 0.013};
  PulseStreamShape promptOnPulseAudio{0.020, 0.004, 0.004, 0.012, true};
  PulseStreamShape relaxed;
};

class PulseSink final : public SoundDevice {
 public:
  // Returns at once; the device thread asks the server, which has `connectSeconds` to
  // answer (a local one answers in a few ms).
  explicit PulseSink(const SoundOptions& options = {}, const PulseStreamShapes& shapes = {},
                     double connectSeconds = 0.5);
  ~PulseSink() override;
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  enum class Connection { Asking, Answered, Refused };

  void play(const ToneSegment& segment) override;
  void stop(double at) override;
  void settle(double timeoutSeconds) override;
  std::string afterEndNote() const override;
  SoundSilences silences() const override;
  void setUrgency(ToneUrgency urgency) override;
  void startBand(const ReceiverFactory& make, double at) override;
  void endBand(double at) override;
  bool waitUntilOpen(double timeoutSeconds) const override;
  SoundStats stats() const override;

  struct Engine;

 private:
  std::shared_ptr<Engine> engine_;
};

}  // namespace console
