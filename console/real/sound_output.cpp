/*
 * Builds a new PortAudio sink and hands its ownership to the caller.
 */
#include "console/real/sound_output.h"

#include "console/real/portaudio_sink.h"

namespace console {

std::unique_ptr<ToneSink> openSoundOutput() { return std::make_unique<PortAudioSink>(); }

}  // namespace console
