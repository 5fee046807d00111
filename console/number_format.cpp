/*
 * Turns numbers into text for the screen, either with a sign place in front or right-aligned by
 * one of two fixed patterns. Any other pattern throws.
 */
#include "console/number_format.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace console {

std::string numberText(long long value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string printedNumber(long long value) { return numberText(value) + " "; }

namespace {
std::string rightAligned(const std::string& digits, size_t width) {
  // Too long a number widens the field: 123456 in five places gives "%123456".
  if (digits.size() > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}
}  // namespace

std::string formatted(const std::string& pattern, double value) {
  if (pattern == "#####") {
    return rightAligned(std::to_string(std::llround(value)), 5);
  }
  if (pattern == "###.#") {
    // Round the single-precision value half away from zero at the first decimal.
    const double single = static_cast<double>(static_cast<float>(value));
    // Single precision can change the result: 0.35 is stored slightly lower, giving 3 tenths and "
    // 0.3".
    const long long tenths = std::llround(single * 10.0);
    const long long whole = std::llabs(tenths) / 10;
    const long long fraction = std::llabs(tenths) % 10;
    // The sign comes from the tenths, since -0.5 has a whole part of 0; -0.04 rounds to "0.0"
    // without a minus.
    std::string text = (tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(fraction);
    return rightAligned(text, 5);
  }
  throw std::invalid_argument("unknown number pattern " + pattern);
}

}  // namespace console
