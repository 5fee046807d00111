#pragma once
// The real machine's platform: the terminal through ncursesw, the sound card, the steady
// clock, the local time and the process's working directory.

#include <memory>
#include <string>

#include "console/platform.h"
#include "console/real/sound/sound_output.h"

namespace console {

// Null with a one-line reason in `error` when there is no usable terminal (stdin or stdout
// not a tty, a TERM that terminfo does not know); the terminal is then untouched. A program
// that sounds no tones asks for SoundUse::None and opens no sound device at all.
std::unique_ptr<Platform> openRealPlatform(std::string& error, SoundUse sound = SoundUse::Tones);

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
