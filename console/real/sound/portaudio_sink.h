#pragma once
// The sound card through PortAudio, for machines without a sound server (ALSA directly, or
// dmix). A device thread opens it in the background, starts the stream for the first tone
// and stops it again a few seconds after the last one; the audio callback renders the
// timeline a fixed lag behind the machine clock. A device that cannot be had, or stops
// calling back, silences the sink until the next tone after a short delay, which opens it
// again; the program is told why after it has ended.

#include <memory>
#include <string>

#include "console/real/sound/sound_device.h"

namespace console {

class PortAudioSink final : public SoundDevice {
 public:
  explicit PortAudioSink(const SoundOptions& options = {});
  ~PortAudioSink() override;
  PortAudioSink(const PortAudioSink&) = delete;
  PortAudioSink& operator=(const PortAudioSink&) = delete;

  void play(const ToneSegment& segment) override;
  void stop(double at) override;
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
