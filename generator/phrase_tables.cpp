/*
 * Fills the phrase tables from the stored sequence and draws from them into workText, without
 * giving the same position twice running from one table.
 */
#include "generator/generator_program.h"
#include "generator/stored_phrases.h"

namespace generator {

void GeneratorProgram::LOADPHRASES() {
  const auto stored = storedPhrases();
  size_t next = 0;
  for (int number = 1; number <= kTableCount; ++number) {
    PhraseTable& table = *tableInOrder(number);
    for (int position = 1; next < stored.size() && position <= table.capacity; ++position) {
      table.entries[static_cast<size_t>(position)] = std::string(stored[next++]);
      if (table.at(position) == kEndMarker) {
        table.count = position - 1;
        break;
      }
    }
  }
}

void GeneratorProgram::PICKPHRASE(PhraseTable& table) {
  // The table needs at least two phrases: with a count of 1 each draw equals previousPick and the
  // loop cannot end.
  do {
    table.pick = drawPosition(table.count);
  } while (table.pick == table.previousPick);
  table.previousPick = table.pick;
  workText = table.at(table.pick);
}

void GeneratorProgram::PICKPREFIX() {
  PhraseTable& table = prefixTable;
  do {
    table.pick = drawPosition(table.count);
  } while (table.pick == table.previousPick || static_cast<int>(table.at(table.pick).size()) != prefixLength);
  table.previousPick = table.pick;
  workText = table.at(table.pick);
}

}  // namespace generator
