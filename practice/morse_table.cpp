// The Morse table's rows and lookup, and the two routines that load it and find the row of
// the character in hand.
#include "practice/morse_table.h"

#include "practice/practice_program.h"

namespace practice {

namespace {

struct TableRow {
  int code;
  const char* character;
  const char* pattern;  // "0" dot, "1" dash, "2" end of character, "3" word space
};

// rowOf finds rows by subtraction, so order matters: codes 43 to 57 fill rows 1 to 15 and "A" to
// "Z" rows 16 to 41. A row inserted inside either stretch would make later lookups in it land on
// the wrong row. The blank, "=" and "?" may follow in any order.
constexpr TableRow kTableData[] = {
    {43, "+", "010102"}, {44, ",", "1100112"}, {45, "-", "1000012"}, {46, ".", "0101012"},
    {47, "/", "100102"}, {48, "0", "111112"},  {49, "1", "011112"},  {50, "2", "001112"},
    {51, "3", "000112"}, {52, "4", "000012"},  {53, "5", "000002"},  {54, "6", "100002"},
    {55, "7", "110002"}, {56, "8", "111002"},  {57, "9", "111102"},  {65, "A", "012"},
    {66, "B", "10002"},  {67, "C", "10102"},   {68, "D", "1002"},    {69, "E", "02"},
    {70, "F", "00102"},  {71, "G", "1102"},    {72, "H", "00002"},   {73, "I", "002"},
    {74, "J", "01112"},  {75, "K", "1012"},    {76, "L", "01002"},   {77, "M", "112"},
    {78, "N", "102"},    {79, "O", "1112"},    {80, "P", "01102"},   {81, "Q", "11012"},
    {82, "R", "0102"},   {83, "S", "0002"},    {84, "T", "12"},      {85, "U", "0012"},
    {86, "V", "00012"},  {87, "W", "0112"},    {88, "X", "10012"},   {89, "Y", "10112"},
    {90, "Z", "11002"},  {32, " ", "3"},       {61, "=", "100012"},  {63, "?", "0011002"},
    {-1, "", ""},  // ends the list
};

// The longest pattern above has 7 characters, so each is padded with blanks to 9; a longer one
// would be cut.
constexpr size_t kPatternLength = 9;

}  // namespace

void MorseTable::load() {
  size_t next = 0;
  for (int i = 1; i <= kTableRows && next < std::size(kTableData); ++i) {
    const TableRow& data = kTableData[next++];
    const auto row = static_cast<size_t>(i);
    morseCode[row] = data.code;
    morseChar[row] = data.character;
    morsePattern[row] = data.pattern;
    morsePattern[row].resize(kPatternLength, ' ');
    // Row 1 holds code 43, which makes this offset 42; "A" in row 16 makes letterOffset 65 - 16 =
    // 49.
    if (i == 1) firstRowOffset = morseCode[1] - 1;
    if (morseChar[row] == "A") letterOffset = morseCode[row] - i;
    if (morseChar[row] == "=") equalsRow = i;
    if (morseChar[row] == "?") questionRow = i;
    if (morseChar[row] == " ") spaceRow = i;
    // The end row is itself stored, in row 45, but not counted: tableCount becomes 44.
    if (morseCode[row] < 0) {
      tableCount = i - 1;
      break;
    }
  }
}

// Needs load() to have run, since the offsets start at 0. "5" gives 53 - 42 = row 11; a lower-case
// letter gives kNoRow, so normalise first.
int MorseTable::rowOf(int code) const {
  if (code >= 'A' && code <= 'Z') return code - letterOffset;
  if (code >= firstRowOffset + 1 && code <= '9') return code - firstRowOffset;
  if (code == ' ') return spaceRow;
  if (code == '=') return equalsRow;
  if (code == '?') return questionRow;
  return kNoRow;
}

int MorseTable::normalisedCode(char character) {
  // The top bit goes before the case test, so 0xE5 becomes 0x65, "e", and then "E".
  int code = static_cast<unsigned char>(character) & 0x7F;
  if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
  return code < 32 ? 255 : code;
}

void PracticeProgram::LOADTABLE() { table_.load(); }

// Normalises the character in hand and finds its row.
void PracticeProgram::FINDCODE() {
  // An empty text counts as a blank. The normalised character is written back, so takeAnswer can
  // compare it with the upper-case key.
  const int code = MorseTable::normalisedCode(loop_.currentChar.empty() ? ' ' : loop_.currentChar[0]);
  loop_.currentChar = std::string(1, static_cast<char>(code));
  table_.charCode = code;
  table_.currentRow = table_.rowOf(table_.charCode);
}

}  // namespace practice
