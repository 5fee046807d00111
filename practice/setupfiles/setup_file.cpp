// Writing and reading the setup file as file #1.
#include "practice/practice_program.h"
#include "practice/setupfiles/setup_file_format.h"

namespace practice {

void PracticeProgram::WRITESETUP() {
  auto& files = machine_.files();
  // Written beside the old file and renamed over it only once complete, so a failed save
  // leaves the old file as it was.
  files.open(setup.setupFileName, 1, console::Access::AtomicOutput, "the setup file");
  try {
    files.write(1, setupFileText(setup));
  } catch (const console::DeviceError&) {
    files.close(1);  // an output that failed to write is dropped, not renamed
    throw;
  }
  files.close(1);
}

PracticeProgram::SetupFileOrigin PracticeProgram::openSetupFile() {
  auto& files = machine_.files();
  files.open(setup.setupFileName, 1, console::Access::Input, "the setup file");
  setupReader.emplace([&files]() -> int { return files.atEnd(1) ? -1 : files.getByte(1); });
  bool identified = true;
  try {
    fileIdentifier = setupReader->readText(1);
  } catch (const DamagedSetupItem&) {
    identified = false;  // not even a first item of ours: some other file
  }
  if (!identified || fileIdentifier != setup.programName) {
    setupReader.reset();
    files.close(1);
    return SetupFileOrigin::OtherProgram;
  }
  fileVersion = setupReader->readText(2);
  return fileVersion == setup.programVersion ? SetupFileOrigin::ThisVersion : SetupFileOrigin::OtherVersion;
}

void PracticeProgram::READSETUP() {
  auto& files = machine_.files();
  if (!setupReader) throw console::DeviceError("Bad file number", "read setup");
  // Read into a copy: a setup is applied only when every item was read.
  Setup loaded = setup;
  try {
    readSetupItems(*setupReader, loaded);
  } catch (const console::DeviceError&) {
    setupReader.reset();
    files.close(1);
    throw;
  }
  setupReader.reset();
  files.close(1);
  setup = loaded;
}

}  // namespace practice
