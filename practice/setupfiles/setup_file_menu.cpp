#include "practice/setupfiles/setup_file_menu.h"

#include "console/failure_screens.h"
#include "practice/setupfiles/file_names.h"

namespace practice {

namespace {
using console::Ending;

void clearWholeScreen(console::Machine& machine) {
  machine.resetWindow();
  machine.clearWindow();
}

void drawMenu(console::Machine& machine, const SetupFileMenuText& text, const std::string& fileName) {
  struct Line {
    int row;
    int column;
    std::string text;
  };
  const Line lines[] = {
      {4, 20, text.heading},
      {6, 20, "The current setup file name is " + fileName},
      {8, 20, "Choices:"},
      {10, 20, "(C) Change the file name"},
      {11, 20, "(D) Display the current setup"},
      {12, 20, "(V) View the current working directory"},
      {13, 20, text.actionLine},
      {15, 18, "(Esc) Exit this menu"},
  };
  clearWholeScreen(machine);
  for (const auto& line : lines) {
    machine.moveCursor(line.row, line.column);
    machine.print(line.text, Ending::NewLine);
  }
  machine.moveCursor(17, 24);
  machine.print("Enter your choice:  ");  // the cursor waits behind the prompt
  machine.setCursorVisible(true);
}

void changeFileName(console::Machine& machine, std::string& fileName) {
  clearWholeScreen(machine);
  machine.moveCursor(4, 20);
  machine.print("The current setup file name is " + fileName, Ending::NewLine);
  machine.moveCursor(7, 20);
  const std::string answer = machine.readLine("Enter the name of the setup file: ");
  if (isRefusedFileName(answer)) {
    console::showFailureNotice(machine, console::kBadFileName);
  } else if (auto accepted = acceptedFileName(answer)) {
    fileName = *accepted;
  }
}
}  // namespace

void showSetupFileProgress(console::Machine& machine, const std::string& text) {
  clearWholeScreen(machine);
  machine.moveCursor(5, 27);
  machine.print(text, Ending::NewLine);
}

std::string waitAtPressAnyKey(console::Machine& machine) {
  machine.moveCursor(16, 27);
  machine.print("Press any key to continue.");
  return console::upperKey(machine.waitKey());
}

void runSetupFileMenu(PracticeProgram& program, const SetupFileMenuText& text,
                      const std::function<std::string()>& act) {
  console::Machine& machine = program.machine();
  std::string choice;
  while (choice != program.escapeKey) {
    drawMenu(machine, text, program.setup.setupFileName);
    choice = console::upperKey(machine.waitKey());
    if (choice == std::string(1, console::kEnter)) {
      choice = program.escapeKey;
    } else if (choice == "C") {
      changeFileName(machine, program.setup.setupFileName);
    } else if (choice == "D") {
      program.SHOWSETUP();
    } else if (choice == "V") {
      program.VIEWDIRECTORY();
    } else if (choice == text.actionKey) {
      choice = act();
    }
  }
}

}  // namespace practice
