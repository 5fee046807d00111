#include "generator/generator_program.h"

#include <array>
#include <cmath>

#include "console/failure_screens.h"

namespace generator {

GeneratorProgram::GeneratorProgram(console::Machine& machine) : machine_(machine) {}

int GeneratorProgram::run() {
  try {
    try {
      GENDEFAULTS();
      LOADPHRASES();
      while (quitRequested == "NO") GENMENU();
      ending();
      return 0;
    } catch (const console::DeviceError& error) {
      console::failureStop(machine_, error);
    }
  } catch (const console::ProgramExit& exit) {
    machine_.refresh();
    return exit.status;
  }
}

void GeneratorProgram::ending() {
  machine_.files().closeAll();
  GENNOTICE();
  machine_.setScreen();
  machine_.setColor(7, 0);
  machine_.refresh();
}

PhraseTable* GeneratorProgram::tableInOrder(int number) {
  const std::array<PhraseTable*, kTableCount> tables = {
      &antennaTable,  &greetingTable,  &weatherTable, &nameTable,       &experienceTable,   &nameIntroTable,
      &cityTable,     &qthTable,       &powerTable,   &prefixTable,     &copyQuestionTable, &questionTable,
      &receiverTable, &rstPhraseTable, &rigTable,     &transmitterTable};
  if (number < 1 || number > kTableCount) return nullptr;
  return tables[static_cast<size_t>(number - 1)];
}

int GeneratorProgram::drawPosition(int n) {
  return static_cast<int>(std::floor(drawRandom() * static_cast<float>(n))) + 1;
}

}  // namespace generator
