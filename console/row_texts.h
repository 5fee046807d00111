#pragma once
// Fixed screens as tables: a text for each row, all at one column.

#include <span>

#include "console/machine.h"

namespace console {

struct RowText {
  int row;
  const char* text;
};

inline void printRows(Machine& machine, int column, std::span<const RowText> rows, Ending ending = Ending::None) {
  for (const auto& line : rows) {
    machine.moveCursor(line.row, column);
    machine.print(line.text, ending);
  }
}

}  // namespace console
