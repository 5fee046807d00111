#pragma once
// The characters the practice group source draws from.

#include <string>

#include "practice/setup.h"

namespace practice {

// The characters of every selected group run together, groups 1 to 6 then custom 1 to 3,
// duplicates kept: the group order, not the order of selection, decides.
std::string selectedGroupChars(const Setup& setup);

// A typed custom group as stored: a to z upper-cased, a double quote made an apostrophe
// (neither has a Morse code, and a setup file could not hold the quote), the rest as typed.
std::string customGroupText(const std::string& typed);

}  // namespace practice
