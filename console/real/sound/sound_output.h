#pragma once
// The real tone sink, chosen once at start-up: the sound server through libpulse when one
// answers, else the sound card through alsa-lib (which says after the end when it cannot
// open one either). DITDAH_AUDIO_DEVICE names the server's sink or the ALSA device to use.
// A program that never sounds a tone gets a sink that opens nothing. Never fails and never
// prints.

#include <memory>

#include "console/tone_sink.h"

namespace console {

enum class SoundUse { Tones, None };

std::unique_ptr<ToneSink> openSoundOutput(SoundUse use);

}  // namespace console
