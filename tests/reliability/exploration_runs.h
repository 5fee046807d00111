#pragma once
// One explored sequence of each program: a fresh scripted machine and working directory,
// the keys scripted, the checks before every key, and the verdict.

#include <optional>
#include <string>

#include "reliability/explorer.h"
#include "reliability/invariant_checks.h"

namespace reliability {

KeyAlphabet practiceAlphabet();
KeyAlphabet generatorAlphabet();

std::optional<std::string> runPracticeSequence(const Sequence& sequence, ScreenTally* tally = nullptr);
std::optional<std::string> runGeneratorSequence(const Sequence& sequence);

}  // namespace reliability
