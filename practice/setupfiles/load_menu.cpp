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
        program.setupReader.reset();
        try {
          program.machine().files().close(1);
        } catch (const console::DeviceError&) {
          // Nothing was written to it; there is nothing to lose.
        }
      }
    } closeSetupFile{*this};
    showSetupFileProgress(machine_, "Loading " + setup.setupFileName);
    try {
      files.open(setup.setupFileName, 1, console::Access::Input);
      setupReader.emplace([&files]() -> int { return files.atEnd(1) ? -1 : files.getByte(1); });
      bool identified = true;
      try {
        fileIdentifier = setupReader->readText(1);
      } catch (const DamagedSetupItem&) {
        identified = false;  // not even a first item of ours: some other file
      }
      if (!identified || fileIdentifier != setup.programName) {
        files.close(1);
        machine_.resetWindow();
        machine_.clearWindow();
        machine_.printAt(10, 13, "This file was created by a different software package.", Ending::NewLine);
        waitAtPressAnyKey(machine_);
        return escapeKey;  // leaves the load screen, whatever the key
      }
      fileVersion = setupReader->readText(2);
      if (fileVersion != setup.programVersion) {
        machine_.clearWindow();
        machine_.printAt(10, 10, kOtherVersion, Ending::NewLine);
        machine_.printAt(11, 10, "I shall attempt to read it anyway.", Ending::NewLine);
        waitAtPressAnyKey(machine_);
      }
      READSETUP();
    } catch (const console::DeviceError& error) {
      // Nothing was applied; the user is back at the load menu with the setup as it was.
      files.close(1);
      console::showFailureNotice(machine_, error.message());
      return {};
    }
    if (setup.backgroundColor == setup.foregroundColor) {
      setup.foregroundColor = 10;
      setup.backgroundColor = 0;
    }
    machine_.setColor(setup.foregroundColor, setup.backgroundColor);
    machine_.printAt(5, 27, "Done loading " + setup.setupFileName, Ending::NewLine);
    if (fileVersion != setup.programVersion) {
      machine_.printAt(10, 10, kOtherVersion, Ending::NewLine);
      machine_.printAt(11, 10, "Resave this setup file to update the file format and content.",
                       Ending::NewLine);
    }
    return waitAtPressAnyKey(machine_);
  });
}

}  // namespace practice
