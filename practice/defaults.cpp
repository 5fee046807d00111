/*
 * Restores the setup to its defaults and brings the main loop, screen colors and random numbers
 * into line with it. REDEFAULTS asks first and then runs SETDEFAULTS, so a confirmed reset also
 * reseeds the generator.
 */
#include <cstdlib>

#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::SETDEFAULTS() {
  setup_ = defaultSetup();
  loop_.quitRequested = false;
  machine_.setScreen();
  // The colors come from setup_, so it must already hold the defaults.
  machine_.setColor(setup_.foregroundColor, setup_.backgroundColor);
  loop_.escapeKey = std::string(1, console::kEsc);
  loop_.restFrequency = console::kRestFrequency;
  const std::string time = machine_.timeOfDay();
  // The last two characters of the time become the seed: an ending of "07" gives 7.
  machine_.randomize(static_cast<uint32_t>(std::atoi(time.substr(time.size() - 2).c_str())));
}

void PracticeProgram::REDEFAULTS() {
  machine_.clearScreen();
  machine_.printAt(5, 20, "Re-establish default settings?  (Y/N)", console::Ending::NewLine);
  machine_.moveCursor(16, 27);
  if (console::upperKey(machine_.waitKey()) != "Y") return;
  SETDEFAULTS();
  machine_.clearScreen();
  machine_.printAt(5, 19, "Default settings have been re-established.", console::Ending::NewLine);
  machine_.printAt(16, 27, "Press any key to continue.", console::Ending::NewLine);
  machine_.waitKey();
}

}  // namespace practice
