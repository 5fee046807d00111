#pragma once
// The sound server through libpulse when one answers, else another sink (the sound card, or
// silence where there is none). The server is asked in the background: the program's
// thread never waits for it, however slow it is, and tones handed over meanwhile wait for
// it. Once it has refused, the other sink is opened in the background too and takes over.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "console/real/sound/pulse_sink.h"
#include "console/tone_sink.h"

namespace console {

class PulseOrFallbackSink final : public ToneSink {
 public:
  using Fallback = std::function<std::unique_ptr<ToneSink>()>;

  PulseOrFallbackSink(const SoundOptions& options, Fallback fallback);
  ~PulseOrFallbackSink() override;
  PulseOrFallbackSink(const PulseOrFallbackSink&) = delete;
  PulseOrFallbackSink& operator=(const PulseOrFallbackSink&) = delete;

  void play(const ToneSegment& segment) override { current().play(segment); }
  void stop(double at) override { current().stop(at); }
  void settle(double timeoutSeconds) override { current().settle(timeoutSeconds); }
  std::string afterEndNote() const override { return decided().afterEndNote(); }
  SoundSilences silences() const override { return decided().silences(); }
  void setUrgency(ToneUrgency urgency) override;
  void startBand(const ReceiverFactory& make, double at) override { current().startBand(make, at); }
  void endBand(double at) override { current().endBand(at); }

 private:
  ToneSink& current();
  const ToneSink& decided() const;

  PulseSink pulse_;
  Fallback fallback_;
  std::unique_ptr<ToneSink> other_;  // written once by the chooser, before chosen_
  std::atomic<bool> chosen_{false};
  bool handedUrgency_ = false;  // the program thread's own
  ToneUrgency urgency_ = ToneUrgency::Prompt;
  std::thread chooser_;
};

}  // namespace console
