/*
 * Turns the caller's use into a silent sink, or into one libpulse-first sink that carries a
 * factory for its ALSA fallback.
 */
#include "console/real/sound/sound_output.h"

#include <cstdlib>

#include "console/real/sound/alsa_sink.h"
#include "console/real/sound/pulse_or_fallback_sink.h"

namespace console {
namespace {

class NoSound final : public ToneSink {
 public:
  void play(const ToneSegment&) override {}
  void stop(double) override {}
};

}  // namespace

std::unique_ptr<ToneSink> openSoundOutput(SoundUse use) {
  if (use == SoundUse::None) return std::make_unique<NoSound>();
  SoundOptions options;
  // Unset gives null, which std::string must not be assigned; device then stays empty, meaning the
  // default.
  if (const char* device = std::getenv("DITDAH_AUDIO_DEVICE")) options.device = device;
  // Captured by copy, since the factory can outlive this call's options.
  return std::make_unique<PulseOrFallbackSink>(options,
                                               [options] { return std::make_unique<AlsaSink>(options); });
}

}  // namespace console
