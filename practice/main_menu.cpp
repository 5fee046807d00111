#include "console/row_texts.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr console::RowText kMainMenuLines[] = {
    {5, "(L) Load previously-saved setup"},
    {6, "(D) Display current setup"},
    {7, "(R) Re-establish default setup"},
    {8, "(S) Save current setup"},
    {10, "(T) Set transmission rates"},
    {11, "(F) Set tone frequency"},
    {12, "(P) Set practice session length"},
    {14, "(K) Set keyboard response parameters"},
    {15, "(I) Set character source and outputs"},
    {16, "(C) Set screen colors"},
    {18, "(E) Exit this menu and start code practice"},
    {19, "(Q) Quit this program"},
};
}  // namespace

void PracticeProgram::MAINMENU() {
  using console::Ending;
  std::string key;
  while (key != "E") {
    machine_.resetWindow();
    machine_.clearWindow();
    machine_.moveCursor(3, 14);
    machine_.print(setup.programName + ":  Morse Code Practice Program, version " + setup.programVersion,
                   Ending::NewLine);
    console::printRows(machine_, 20, kMainMenuLines, Ending::NewLine);
    machine_.moveCursor(21, 24);
    machine_.print("Enter your choice:  ");
    machine_.setCursorVisible(true);

    key = console::upperKey(machine_.waitKey());
    if (key == "C") {
      COLORMENU();
    } else if (key == "D") {
      SHOWSETUP();
    } else if (key == "F") {
      TONEMENU();
    } else if (key == "I") {
      SOURCEMENU();
    } else if (key == "K") {
      RESPONSEMENU();
    } else if (key == "L") {
      LOADMENU();
    } else if (key == "P") {
      LIMITSMENU();
    } else if (key == "Q") {
      quitRequested = "YES";
      key = "E";
    } else if (key == "R") {
      REDEFAULTS();
    } else if (key == "S") {
      SAVEMENU();
    } else if (key == "T") {
      RATESMENU();
    }
  }
}

}  // namespace practice
