#pragma once
// The real tone sink: the sound card through PortAudio, opened in the background, or a
// silent sink when no device can be had. Never fails and never prints.

#include <memory>

#include "console/tone_sink.h"

namespace console {

std::unique_ptr<ToneSink> openSoundOutput();

}  // namespace console
