#pragma once
// ditdah1's command line: what --help and --version say, and its options with work of their own.

#include <vector>

#include "console/command_line.h"

namespace practice {

console::ProgramIdentity practiceIdentity();
std::vector<console::CommandOption> practiceOptions();

}  // namespace practice
