/*
 * Runs the menu shared by the setup file screens, with one action supplied by the caller. The
 * choices work directly on the program's own setup, so a changed file name is what the action then
 * uses. The action hands back the key that ended it, and that key decides whether the menu closes
 * or is drawn again.
 */
#include "practice/setupfiles/setup_file_menu.h"

#include "console/failure_screens.h"
#include "console/menu_loop.h"
#include "practice/setupfiles/file_names.h"

namespace practice {

namespace {
using console::Ending;

void clearWholeScreen(console::Machine& machine) {
  machine.resetWindow();
  machine.clearWindow();
}

const console::ScreenText kChoices[] = {
    {8, 20, "Choices:"},
    {10, 20, "(C) Change the file name"},
    {11, 20, "(D) Display the current setup"},
    {12, 20, "(V) View the current working directory"},
};

// `fileName` is the setup's own string and changes only when a name is accepted. A refused name
// brings up the failure notice, and an answer that gives no name leaves the old one standing.
void changeFileName(console::Machine& machine, std::string& fileName) {
  clearWholeScreen(machine);
  machine.printAt(4, 20, "The current setup file name is " + fileName, Ending::NewLine);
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
  machine.printAt(5, 27, text, Ending::NewLine);
}

std::string waitAtPressAnyKey(console::Machine& machine) {
  machine.printAt(16, 27, "Press any key to continue.");
  return console::upperKey(machine.waitKey());
}

void runSetupFileMenu(PracticeProgram& program, const SetupFileMenuText& text,
                      const std::function<std::string()>& act) {
  console::Machine& machine = program.machine();
  // A function rather than a finished screen, so the file name is read from the setup at each call
  // and a change made with C shows.
  auto screen = [&] {
    console::MenuScreen s(20, console::MenuClearing::WholeWindow);
    s.text(4, 20, text.heading);
    s.text(6, 20, "The current setup file name is " + program.setup().setupFileName);
    s.texts(kChoices);
    s.text(13, 20, text.actionLine);
    s.exitLine(15);
    s.choicePrompt(17);
    return s;
  };
  // Set by the action key alone; C, D and V leave it false, so returning from them does not close
  // the menu.
  bool actionLeft = false;
  const std::vector<console::MenuKey> keys = {
      {"C", [&] { changeFileName(machine, program.setup().setupFileName); }},
      {"D", [&] { program.SHOWSETUP(); }},
      {"V", [&] { program.VIEWDIRECTORY(); }},
      {text.actionKey, [&] { actionLeft = act() == program.loop().escapeKey; }},
  };
  console::runMenu(machine, screen, keys, {.done = [&] { return actionLeft; }});
}

}  // namespace practice
