#pragma once
// How each layer fails, one way per layer:
// - Control flow: an exception derived from ControlFlow unwinds to the one place that handles
//   it (SignalStop to main, ProgramExit to the program's run, the render's NamedFailure to
//   runRender, ScriptExhausted to the test). None of the program's is a std::exception, so
//   no handler of ordinary errors can swallow one on the way.
// - What the user is told: a failing file or device operation throws DeviceError
//   (device_error.h) with the user's message, shown where the operation was started.
// - The sound libraries (console/real/sound/): a call returns false and says why in a string
//   it is given; nothing is thrown across a device thread.
// - The command line (console/command_line.h): its handlers write the message to the stream
//   they are given and return std::optional<int>: nothing to go on into the program, else the
//   exit status to end with at once.

namespace console {

class ControlFlow {
 protected:
  ControlFlow() = default;
};

}  // namespace console
