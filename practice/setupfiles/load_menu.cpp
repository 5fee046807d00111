// The setup load screen.
#include "console/failure_screens.h"
#include "practice/practice_program.h"
#include "practice/setupfiles/setup_file_menu.h"

namespace practice {

namespace {
using console::Ending;

constexpr const char* kOtherVersion = "This setup file was created by a different software version.";
}  // namespace

void PracticeProgram::LOADMENU() {
  const SetupFileMenuText text{"Setup file specification and loading", "(L) Load the configuration", "L"};
  runSetupFileMenu(*this, text, [this]() -> std::string {
    auto& files = machine_.files();
    // However the load ends (a refusal, a failure, the program stopped at a key), the file
    // is closed when it does.
    struct CloseSetupFile {
      PracticeProgram& program;
      ~CloseSetupFile() {
        try {
          program.closeSetupFile();
        } catch (const console::DeviceError&) {
          // Nothing was written to it; there is nothing to lose.
        }
      }
    } closeSetupFile{*this};
    showSetupFileProgress(machine_, "Loading " + setup_.setupFileName);
    try {
      const SetupFileOrigin origin = openSetupFile();
      if (origin == SetupFileOrigin::OtherProgram) {
        machine_.resetWindow();
        machine_.clearWindow();
        machine_.printAt(10, 13, "This file was created by a different software package.", Ending::NewLine);
        waitAtPressAnyKey(machine_);
        return loop_.escapeKey;  // leaves the load screen, whatever the key
      }
      if (origin == SetupFileOrigin::OtherVersion) {
        machine_.clearWindow();
        machine_.printAt(10, 10, kOtherVersion, Ending::NewLine);
        machine_.printAt(11, 10, "I shall attempt to read it anyway.", Ending::NewLine);
        waitAtPressAnyKey(machine_);
      }
      READSETUP();
    } catch (const console::DeviceError& error) {
      // Nothing was applied; the user is back at the load menu with the setup as it was.
      files.close(1);
      // A damaged item is the reader's finding, not the file system's: name the file here.
      console::showFailureNotice(
          machine_, error.message(),
          error.detail().empty() ? "while reading the setup file " + setup_.setupFileName : error.detail());
      return {};
    }
    if (setup_.backgroundColor == setup_.foregroundColor) {
      setup_.foregroundColor = 10;
      setup_.backgroundColor = 0;
    }
    machine_.setColor(setup_.foregroundColor, setup_.backgroundColor);
    machine_.printAt(5, 27, "Done loading " + setup_.setupFileName, Ending::NewLine);
    if (setupFile_.fileVersion != setup_.programVersion) {
      machine_.printAt(10, 10, kOtherVersion, Ending::NewLine);
      machine_.printAt(11, 10, "Resave this setup file to update the file format and content.",
                       Ending::NewLine);
    }
    return waitAtPressAnyKey(machine_);
  });
}

}  // namespace practice
