#pragma once
// The values ditdah1's options take: plain decimal numbers within a range, and pairs like
// "10:8" whose second half may be left out.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace practice {

// A decimal number (an optional '-', digits, an optional fraction) within [low, high].
std::optional<double> numberWithin(const std::string& text, double low, double high);
// Digits only, within [low, high].
std::optional<std::uint64_t> wholeNumberWithin(const std::string& text, std::uint64_t low,
                                               std::uint64_t high);
// "A" or "A:B": A, and B when there is one.
std::pair<std::string, std::optional<std::string>> splitAtColon(const std::string& text);

}  // namespace practice
