#pragma once
// Numbers as the programs write them on screen.

#include <string>

namespace console {

// A leading blank for a value that is not negative (a minus sign otherwise), the digits,
// then one trailing blank: " 22 ".
std::string printedNumber(long long value);
// The same without the trailing blank: " 22", "-3".
std::string numberText(long long value);
// "#####": an integer right-aligned in five places. "###.#": a single-precision value rounded
// half away from zero to one decimal, right-aligned in five places. A value that does not
// fit is written whole behind a "%".
std::string formatted(const std::string& pattern, double value);

}  // namespace console
