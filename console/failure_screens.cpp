/*
 * Reports a failure either as a notice that returns to the caller or as a stop that throws
 * ProgramExit, which runWithFailureStop catches and turns into a return value.
 */
#include "console/failure_screens.h"

#include <string>

namespace console {

void showFailureNotice(Machine& machine, std::string_view message, std::string_view detail) {
  machine.resetWindow();
  machine.clearScreen();
  machine.printAt(10, 10, message, Ending::NewLine);
  if (!detail.empty()) machine.printAt(11, 10, detail, Ending::NewLine);
  machine.printAt(16, 27, "Press any key to continue.");
  machine.setCursorVisible(true);
  machine.waitKey();
}

void failureStop(Machine& machine, const DeviceError& error, int status) {
  // Read before the window is reset and restored after it, so the message lands below the text
  // already shown.
  const int row = machine.cursorRow();
  const int column = machine.cursorColumn();
  machine.resetWindow();
  machine.moveCursor(row, column);
  if (column != 1) machine.print("", Ending::NewLine);
  machine.print(error.message() + " in " + error.where(), Ending::NewLine);
  machine.print("Hit any key to return to system");
  machine.setCursorVisible(true);
  machine.waitKey();
  throw ProgramExit{status};
}

int runWithFailureStop(Machine& machine, const std::function<void()>& body) {
  // A throw from a handler skips the handlers beside it, so failureStop's ProgramExit needs this
  // outer try.
  try {
    try {
      body();
      return 0;
    } catch (const DeviceError& error) {
      failureStop(machine, error);
    }
  } catch (const ProgramExit& exit) {
    machine.refresh();
    return exit.status;
  }
}

void leaveInWhiteOnBlack(Machine& machine) {
  machine.setScreen();
  machine.setColor(7, 0);
  machine.refresh();
}

}  // namespace console
