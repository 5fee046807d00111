// Writing and reading the setup file as file #1.
#include "practice/practice_program.h"
#include "practice/setupfiles/setup_file_format.h"

namespace practice {

void PracticeProgram::WRITESETUP() {
  auto& files = machine_.files();
  // Written beside the old file and renamed over it only once complete, so a failed save
  // leaves the old file as it was.
  files.open(setup_.setupFileName, 1, console::Access::AtomicOutput, "the setup file");
  try {
    files.write(1, setupFileText(setup_));
  } catch (const console::DeviceError&) {
    files.close(1);  // an output that failed to write is dropped, not renamed
    throw;
  }
  files.close(1);
}

PracticeProgram::SetupFileOrigin PracticeProgram::openSetupFile() {
  auto& files = machine_.files();
  files.open(setup_.setupFileName, 1, console::Access::Input, "the setup file");
  setupFile_.setupReader.emplace([&files]() -> int { return files.atEnd(1) ? -1 : files.getByte(1); });
  bool identified = true;
  try {
    setupFile_.fileIdentifier = setupFile_.setupReader->readText(1);
  } catch (const DamagedSetupItem&) {
    identified = false;  // not even a first item of ours: some other file
  }
  if (!identified || setupFile_.fileIdentifier != setup_.programName) {
    closeSetupFile();
    return SetupFileOrigin::OtherProgram;
  }
  setupFile_.fileVersion = setupFile_.setupReader->readText(2);
  return setupFile_.fileVersion == setup_.programVersion ? SetupFileOrigin::ThisVersion
                                                         : SetupFileOrigin::OtherVersion;
}

void PracticeProgram::closeSetupFile() {
  setupFile_.setupReader.reset();
  machine_.files().close(1);
}

void PracticeProgram::READSETUP() {
  if (!setupFile_.setupReader) throw console::DeviceError("Bad file number", "read setup");
  // Read into a copy: a setup is applied only when every item was read.
  Setup loaded = setup_;
  try {
    readSetupItems(*setupFile_.setupReader, loaded);
  } catch (const console::DeviceError&) {
    closeSetupFile();
    throw;
  }
  closeSetupFile();
  setup_ = loaded;
}

}  // namespace practice
