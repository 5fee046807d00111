#pragma once
// The real machine's platform: the terminal through ncursesw, the sound card, the steady
// clock, the local time and the process's working directory.

#include <memory>
#include <string>

#include "console/platform.h"
#include "console/tone_sink.h"

namespace console {

// Null with a one-line reason in `error` when there is no usable terminal (stdin or stdout
// not a tty, a TERM that terminfo does not know); the terminal is then untouched. The tones
// go to the sink that `openSound` makes (ditdah1's opens openSoundOutput's), called once the
// sound libraries' messages go to the log. Without it the platform is silent: it opens no
// sound device, and a program that never sounds a tone links no sound library.
using SoundOpener = std::unique_ptr<ToneSink> (*)();
std::unique_ptr<Platform> openRealPlatform(std::string& error, SoundOpener openSound = nullptr);

}  // namespace console

namespace console {

// Ends the process once the platform is gone (terminal restored, files closed): flushes
// stdio and exits without running static destructors, so a sound system still busy in its
// own thread can never hold up or crash the exit.
[[noreturn]] void endProcess(int status);
// The same after a stop signal: ends the process by that signal's default action, which a
// shell reports as 128 + signal.
[[noreturn]] void endProcessBySignal(int signal);

}  // namespace console
