/*
 * Parses option text strictly: the number parsers check every character and return an empty
 * optional for malformed or out-of-range text instead of throwing. The splitter only cuts the text
 * and leaves both halves unchecked.
 */
#include "practice/option_values.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace practice {

std::optional<double> numberWithin(const std::string& text, double low, double high) {
  // A lone "-" is not skipped as a sign, so the loop rejects it.
  std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > 12) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> wholeNumberWithin(const std::string& text, std::uint64_t low,
                                               std::uint64_t high) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tested before multiplying, so the value cannot wrap. After 1844674407370955161 a final 5
    // still fits, while a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::pair<std::string, std::optional<std::string>> splitAtColon(const std::string& text) {
  const std::size_t colon = text.find(':');
  // No colon gives no second half, whereas "10:" gives an empty one. Only the first colon cuts:
  // "1:2:3" yields "1" and "2:3".
  if (colon == std::string::npos) return {text, std::nullopt};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace practice
