/*
 * Drives the program from start-up to ending: defaults, start-up changes and the Morse table
 * first, then menu, timing and practice run in turn until loop_.quitRequested is set. The changes
 * must follow the defaults, which would otherwise overwrite them.
 */
#include "practice/practice_program.h"

#include "console/failure_screens.h"

namespace practice {

PracticeProgram::PracticeProgram(console::Machine& machine) : machine_(machine) {}

int PracticeProgram::run() {
  return console::runWithFailureStop(machine_, [this] {
    SETDEFAULTS();
    if (startUpChanges_) startUpChanges_(setup_);
    LOADTABLE();
    while (!loop_.quitRequested) {
      machine_.timerOff();
      MAINMENU();
      if (loop_.quitRequested) break;
      SETTIMING();
      if (setup_.minuteLimit > 0) {
        machine_.armTimer(static_cast<long long>(setup_.minuteLimit) * 60, [this] { TIMEUP(); });
        machine_.timerOn();
      } else {
        machine_.disarmTimer();
      }
      MORSELOOP();
    }
    ending();
  });
}

void PracticeProgram::ending() {
  machine_.files().closeAll();
  NOTICE();
  console::leaveInWhiteOnBlack(machine_);
}

// Esc as the current character makes practiceRun leave its loop on the next pass and end the run
// normally.
void PracticeProgram::TIMEUP() { loop_.currentChar = loop_.escapeKey; }

void PracticeProgram::SETTIMING() {
  // The pauses are 5 and 7 dots at pauseRate. With both rates 13, a dot is 1.68 ticks, a dash
  // 5.04, the pauses 8.4 and 11.76.
  timing_.dotTicks = 21.84f / static_cast<float>(setup_.elementRate);
  timing_.dashTicks = timing_.dotTicks * 3;
  timing_.charPauseTicks = 109.2f / static_cast<float>(setup_.pauseRate);
  timing_.wordPauseTicks = 152.88f / static_cast<float>(setup_.pauseRate);
  timing_.practiceLength = static_cast<int>(setup_.practiceChars.size());
  if (timing_.practiceLength > 0) {
    for (int i = 1; i <= timing_.practiceLength && i < static_cast<int>(timing_.practiceTable.size()); ++i) {
      timing_.practiceTable[static_cast<size_t>(i)] = setup_.practiceChars[static_cast<size_t>(i - 1)];
    }
  }
}

}  // namespace practice
