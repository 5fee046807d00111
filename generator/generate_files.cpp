#include "console/failure_screens.h"
#include "generator/generator_program.h"

namespace generator {

namespace {
constexpr int kSpecialFile = 1;
constexpr int kPracticeFile = 2;
}  // namespace

// A file that cannot be replaced or written ends the generation there: the files are closed,
// the message is shown, and the menu comes back. Practice files finished before stay complete.
void GeneratorProgram::GENERATEFILES() {
  auto& files = machine_.files();
  try {
    // The progress screen is up before the first file is opened, however slow the disk.
    qsoFileName = "QSO-1.TXT";
    showProgress();
    machine_.refresh();
    // Replaced files are emptied in place, so their permissions and symlinks survive.
    files.open(specialFileName, kSpecialFile, console::Access::Replaced);
    for (int n = 1; n <= qsoFileCount; ++n) {
      qsoFileName = "QSO-" + std::to_string(n) + ".TXT";
      files.open(qsoFileName, kPracticeFile, console::Access::Replaced);
      COMPOSEQSO();
      files.close(kPracticeFile);
      // Each text reaches the terminal as it is done, at most every 30 ms on a fast disk.
      machine_.refreshThrottled();
    }
    files.close(kSpecialFile);
  } catch (const console::DeviceError& error) {
    try {
      files.closeAll();
    } catch (const console::DeviceError&) {
      // The first failure is the one the user needs to see.
    }
    console::showFailureNotice(machine_, error);
  }
}

void GeneratorProgram::EMITTEXT() {
  auto& files = machine_.files();
  for (const char ch : workText) {
    currentChar = std::string(1, ch);
    machine_.print(currentChar);
    files.putByte(kSpecialFile, static_cast<unsigned char>(ch));
    files.putByte(kPracticeFile, static_cast<unsigned char>(ch));
  }
}

void GeneratorProgram::showProgress() {
  machine_.setCursorVisible(false);
  machine_.clearWindow();
  machine_.printAt(4, 30, "Generating ");
  machine_.print(qsoFileName, console::Ending::NewLine);
  machine_.moveCursor(8, 1);
}

}  // namespace generator
