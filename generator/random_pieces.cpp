// The randomly drawn parts of a QSO text: its type, call signs, signal reports and years.
#include "generator/generator_program.h"

namespace generator {

namespace {
// Per call format 1 to 5: letters of the prefix and of the suffix.
constexpr int kPrefixLetters[] = {0, 1, 1, 2, 2, 2};
constexpr int kSuffixLetters[] = {0, 2, 3, 1, 2, 3};
constexpr int kCallFormats = 5;
}  // namespace

void GeneratorProgram::PICKQSOTYPE() {
  do {
    qsoType = drawPosition(kQsoTypes);
  } while (qsoType == previousQsoType);
  previousQsoType = qsoType;
}

// Drawn in this order: format, prefix, digit, then the suffix letters from left to right.
void GeneratorProgram::MAKECALL() {
  do {
    callFormat = drawPosition(kCallFormats);
  } while (callFormat == previousCallFormat);
  previousCallFormat = callFormat;

  prefixLength = kPrefixLetters[callFormat];
  PICKPREFIX();
  workText += static_cast<char>('0' + drawPosition(10) - 1);
  for (int letter = 0; letter < kSuffixLetters[callFormat]; ++letter) {
    workText += static_cast<char>('A' + drawPosition(26) - 1);
  }
}

void GeneratorProgram::MAKERST() {
  const int readability = drawPosition(5);
  const int strength = drawPosition(7) + 2;
  const int tone = drawPosition(3) + 6;
  workText = std::to_string(readability) + std::to_string(strength) + std::to_string(tone);
}

void GeneratorProgram::MAKEYEARS() { workText = std::to_string(drawPosition(61) + 1); }

}  // namespace generator
