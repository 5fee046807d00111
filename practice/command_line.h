#pragma once
// ditdah1's command line: what --help and --version say, the table of its options, and what
// they ask for: a render, or the practice program in the chosen band conditions.

#include <optional>

#include "console/command_line.h"
#include "practice/band_choice.h"

namespace practice {

console::ProgramIdentity practiceIdentity();

// Nothing when the practice program is to start (in the band conditions left in `live`),
// else the exit status to end with at once.
std::optional<int> handlePracticeCommandLine(int argc, char** argv, BandChoice& live);

}  // namespace practice
