#pragma once
// The band conditions the command line chose for ditdah1's runs and renders, and the
// receiver they make for one run: its filter centred on the setup's tone, the second
// station a few words per minute off the setup's speed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/band/band_processor.h"
#include "practice/setup.h"

namespace practice {

struct BandChoice {
  console::BandConditions conditions;
  std::string interferenceText;       // what the second station sends; empty: random groups
  std::optional<std::uint64_t> seed;  // renders repeat with it; live runs draw their own
};

// The receiver for a run at `sampleRate` with the setup in force; nothing without conditions.
std::unique_ptr<console::BandProcessor> makeReceiver(const BandChoice& choice, const Setup& setup,
                                                     double sampleRate, std::uint64_t seed);

// A seed no earlier run had.
std::uint64_t freshSeed();

}  // namespace practice
