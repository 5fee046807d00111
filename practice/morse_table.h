#pragma once
// The Morse table: rows 1 to 50, each a character with its code and element pattern, and the
// lookup of a character's row. The lookup relies on the order of the rows: codes 43 to 57
// fill the first rows without a gap, "A" to "Z" follow in order, and the blank, "=" and "?"
// are found through the rows recorded while loading.

#include <array>
#include <string>

namespace practice {

struct MorseTable {
  static constexpr int kTableRows = 50;
  static constexpr int kNoRow = 999;  // the row of a character without one

  std::array<int, kTableRows + 1> morseCode{};
  std::array<std::string, kTableRows + 1> morseChar{};
  std::array<std::string, kTableRows + 1> morsePattern{};
  int tableCount = 0;
  int firstRowOffset = 0;
  int letterOffset = 0;
  int spaceRow = 0;
  int equalsRow = 0;
  int questionRow = 0;
  // FINDCODE's result: the row of the character in hand and its normalised code.
  int currentRow = 0;
  int charCode = 0;

  // Fills the rows and records the offsets and rows the lookup uses.
  void load();
  // The row of a normalised character code, or kNoRow.
  int rowOf(int code) const;
  // A character as the table looks it up: no top bit, upper case, a control code as 255
  // (which has no row).
  static int normalisedCode(char character);
};

}  // namespace practice
