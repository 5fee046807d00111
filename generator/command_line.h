#pragma once
// ditdah2's command line: what --help and --version say.

#include "console/command_line.h"

namespace generator {

console::ProgramIdentity generatorIdentity();

}  // namespace generator
