#pragma once
// The sound card through alsa-lib, for machines without a sound server (a card, dmix, or
// whatever ALSA's default names). One device thread does it all: it opens the PCM for the
// first tone, sleeps in poll() on the PCM's descriptors while the stream runs, writes each
// block of the timeline as the device makes room for it (rendered a fixed lag behind the
// machine clock), and closes the PCM a few seconds after the last tone. A device that takes
// blocks faster than real time (ALSA's null device) is paced by the clock instead. A device
// that cannot be had, fails or stops taking sound silences the sink until the next tone after
// a short delay, which opens it again; the program is told why after it has ended.

#include <memory>
#include <string>

#include "console/real/sound/sound_device.h"

namespace console {

class AlsaSink final : public SoundDevice {
 public:
  explicit AlsaSink(const SoundOptions& options = {});
  ~AlsaSink() override;
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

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
