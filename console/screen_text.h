#pragma once
// Fixed screens as tables: each text with the row and column where it starts.

#include <span>
#include <string>

#include "console/machine.h"

namespace console {

struct ScreenText {
  int row;
  int column;
  std::string text;
};

inline void printTexts(Machine& machine, std::span<const ScreenText> texts) {
  for (const auto& text : texts) machine.printAt(text.row, text.column, text.text);
}

}  // namespace console
