#pragma once
// The two ways a failed operation reaches the user.

#include <string_view>

#include "console/device_error.h"
#include "console/machine.h"

namespace console {

// The mended path: a cleared screen with the message at row 10, column 10 and
// "Press any key to continue." at row 16, column 27; returns after a key, so the caller
// goes back to the screen where the operation started.
void showFailureNotice(Machine& machine, std::string_view message);

// The stop: the message and the place below what the screen shows, then
// "Hit any key to return to system"; after a key, throws ProgramExit with `status`.
[[noreturn]] void failureStop(Machine& machine, const DeviceError& error, int status = 1);

}  // namespace console
