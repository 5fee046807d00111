/*
 * Carries the generator from start-up to its closing notice: defaults, then phrases, then the menu
 * again and again until quitRequested is set. It also holds the numbering of the phrase tables and
 * the draw that picks a position.
 */
#include "generator/generator_program.h"

#include <array>
#include <cmath>

#include "console/failure_screens.h"

namespace generator {

GeneratorProgram::GeneratorProgram(console::Machine& machine) : machine_(machine) {}

int GeneratorProgram::run() {
  return console::runWithFailureStop(machine_, [this] {
    GENDEFAULTS();
    LOADPHRASES();
    while (!quitRequested) GENMENU();
    ending();
  });
}

void GeneratorProgram::ending() {
  machine_.files().closeAll();
  GENNOTICE();
  console::leaveInWhiteOnBlack(machine_);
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
  // With n = 20 a draw of 0.37 gives 7.4, floored to 7, so position 8.
  return static_cast<int>(std::floor(drawRandom() * static_cast<float>(n))) + 1;
}

}  // namespace generator
