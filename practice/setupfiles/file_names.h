#pragma once
// Typed file names: what the name screens accept and how they store it.

#include <optional>
#include <string>

namespace practice {

// The name to store for a typed answer, or nothing when the old name stays: an empty or
// one-character answer keeps it, and so does a name that a setup file could not carry
// (a double quote or a control character).
std::optional<std::string> acceptedFileName(const std::string& answer);

// True when `answer` is long enough to be a name but holds a character no name may hold.
bool isRefusedFileName(const std::string& answer);

// True when `text` holds a byte below 32 or DEL, which no file name may hold.
bool holdsControlCharacter(const std::string& text);

// Upper case, a to z only.
std::string upperAscii(std::string text);

}  // namespace practice
