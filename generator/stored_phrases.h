#pragma once
// The generator's vocabulary as one stored sequence: the phrases of each table in order,
// each table closed by the end marker "-1", tables 1 to 16 one after another.

#include <span>
#include <string_view>

namespace generator {

inline constexpr std::string_view kEndMarker = "-1";

std::span<const std::string_view> storedPhrases();

}  // namespace generator
