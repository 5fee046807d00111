#pragma once
// The menu the load and save screens share: the file name, change it, show the setup, view the
// directory, and the one action of the screen.

#include <functional>
#include <string>

#include "practice/practice_program.h"

namespace practice {

struct SetupFileMenuText {
  const char* heading;     // row 4
  const char* actionLine;  // row 13
  const char* actionKey;
};

// Runs until Esc, or Enter at the menu. `act` performs the action key and returns the key that
// ended it, which the loop then tests like a choice (Esc leaves, anything else redraws).
void runSetupFileMenu(PracticeProgram& program, const SetupFileMenuText& text,
                      const std::function<std::string()>& act);

// Clears the screen and writes `text` at row 5, column 27.
void showSetupFileProgress(console::Machine& machine, const std::string& text);

// "Press any key to continue." at row 16, column 27; the key, upper-cased.
std::string waitAtPressAnyKey(console::Machine& machine);

}  // namespace practice
