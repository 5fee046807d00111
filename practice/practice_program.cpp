#include "practice/practice_program.h"

#include "console/failure_screens.h"

namespace practice {

PracticeProgram::PracticeProgram(console::Machine& machine) : machine_(machine) {}

int PracticeProgram::run() {
  return console::runWithFailureStop(machine_, [this] {
    SETDEFAULTS();
    LOADTABLE();
    while (quitRequested == "NO") {
      machine_.timerOff();
      MAINMENU();
      if (quitRequested != "NO") break;
      SETTIMING();
      if (setup.minuteLimit > 0) {
        machine_.armTimer(static_cast<long long>(setup.minuteLimit) * 60, [this] { TIMEUP(); });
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

void PracticeProgram::TIMEUP() { currentChar = escapeKey; }

void PracticeProgram::SETTIMING() {
  dotTicks = 21.84f / static_cast<float>(setup.elementRate);
  dashTicks = dotTicks * 3;
  charPauseTicks = 109.2f / static_cast<float>(setup.pauseRate);
  wordPauseTicks = 152.88f / static_cast<float>(setup.pauseRate);
  practiceLength = static_cast<int>(setup.practiceChars.size());
  if (practiceLength > 0) {
    for (int i = 1; i <= practiceLength && i < static_cast<int>(practiceTable.size()); ++i) {
      practiceTable[static_cast<size_t>(i)] = setup.practiceChars[static_cast<size_t>(i - 1)];
    }
  }
}

}  // namespace practice
