#include <cstdlib>

#include "generator/generator_program.h"

namespace generator {

void GeneratorProgram::GENDEFAULTS() {
  programName = kProgramName;
  releaseDate = kReleaseDate;
  programVersion = kProgramVersion;

  for (int number = 1; number <= kTableCount; ++number) {
    PhraseTable& table = *tableInOrder(number);
    table.pick = 1;
    table.previousPick = 1;
  }
  qsoType = previousQsoType = 1;
  callFormat = previousCallFormat = 1;

  quitRequested = false;
  qsoFileCount = 20;
  specialFileName = "QSO-" + std::to_string(qsoFileCount + 1) + ".TXT";

  machine_.setScreen();
  machine_.setColor(10, 0);
  machine_.clearWindow();
  machine_.printAt(10, 26, "Initializing: please stand by.", console::Ending::NewLine);

  // The seconds of the time of day, 0 to 59: two starts in the same second of a minute give
  // the same files.
  const std::string time = machine_.timeOfDay();
  machine_.randomize(static_cast<uint32_t>(std::atoi(time.substr(time.size() - 2).c_str())));
}

}  // namespace generator
