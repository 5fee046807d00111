#pragma once
// One vocabulary list of the generator: phrases at positions 1 to count, the end marker at
// count + 1, and the positions of the latest two draws.

#include <string>
#include <vector>

namespace generator {

struct PhraseTable {
  explicit PhraseTable(int tableCapacity)
      : entries(static_cast<size_t>(tableCapacity) + 1), capacity(tableCapacity) {}

  std::vector<std::string> entries;  // positions 0 to capacity; 0 is never used
  int capacity;
  int count = 0;
  int pick = 1;
  int previousPick = 1;

  const std::string& at(int position) const { return entries[static_cast<size_t>(position)]; }
};

}  // namespace generator
