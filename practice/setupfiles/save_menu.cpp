// The setup save screen.
#include "console/failure_screens.h"
#include "practice/practice_program.h"
#include "practice/setupfiles/setup_file_menu.h"

namespace practice {

void PracticeProgram::SAVEMENU() {
  const SetupFileMenuText text{"Setup file specification and saving", "(S) Save the current setup to disk",
                               "S"};
  runSetupFileMenu(*this, text, [this]() -> std::string {
    showSetupFileProgress(machine_, "Saving " + setup_.setupFileName);
    try {
      WRITESETUP();
    } catch (const console::DeviceError& error) {
      // The old file, if any, is untouched; the user is back at the save menu.
      console::showFailureNotice(machine_, error);
      return {};
    }
    machine_.printAt(5, 27, "Done saving " + setup_.setupFileName, console::Ending::NewLine);
    return waitAtPressAnyKey(machine_);
  });
}

}  // namespace practice
