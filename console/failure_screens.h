#pragma once
// The two ways a failed operation reaches the user.

#include <functional>
#include <string_view>

#include "console/device_error.h"
#include "console/machine.h"

namespace console {

// The mended path: a cleared screen with the message at row 10, column 10, the file concerned
// and what was being done with it on the line below, and "Press any key to continue." at
// row 16, column 27; returns after a key, so the caller goes back to the screen where the
// operation started.
void showFailureNotice(Machine& machine, std::string_view message, std::string_view detail = {});
inline void showFailureNotice(Machine& machine, const DeviceError& error) {
  showFailureNotice(machine, error.message(), error.detail());
}

// The stop: the message and the place below what the screen shows, then
// "Hit any key to return to system"; after a key, throws ProgramExit with `status`.
[[noreturn]] void failureStop(Machine& machine, const DeviceError& error, int status = 1);

// Runs a program's body with the failure stop around it: a DeviceError nobody handled stops
// the program through failureStop. Returns the exit status (0 when the body returns).
int runWithFailureStop(Machine& machine, const std::function<void()>& body);

// The last steps of both programs: 80 x 25 text mode, white on black for whatever follows,
// and the screen drawn as it stands.
void leaveInWhiteOnBlack(Machine& machine);

}  // namespace console
