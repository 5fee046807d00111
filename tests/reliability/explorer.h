#pragma once
// A key-sequence explorer: seeded random sequences of keys driven through a program on the
// scripted machine, a check of invariants before every key, and the shrinking of a failing
// sequence to a short one printed as a test case.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/keys.h"

namespace reliability {

// One user action: a single key, or a typed line with its Enter.
using Action = std::vector<console::KeyString>;
using Sequence = std::vector<Action>;

// What a program under exploration is offered, with weights.
struct KeyAlphabet {
  std::string menuKeys;            // single keys the screens react to
  std::string rareKeys;            // keys that end the exploration early (Q), seldom drawn
  std::vector<std::string> lines;  // typed lines (names, group characters), Enter added
  int menuWeight = 50;
  int digitWeight = 18;
  int editWeight = 16;  // Enter, Esc, Tab, Backspace
  int scanWeight = 5;   // function and cursor keys
  int lineWeight = 9;
  int otherWeight = 2;  // any printable character
  int rareWeight = 1;
  int heldWeight = 3;  // a digit held down: the same key 10 to 150 times, to reach the limits
};

Sequence randomSequence(std::mt19937& rng, const KeyAlphabet& alphabet, size_t actions);

// Runs one sequence; a message when an invariant broke, nothing when all held.
using SequenceRunner = std::function<std::optional<std::string>(const Sequence&)>;

// The shortest sequence found (by removing actions, then keys) that still fails.
Sequence shrink(Sequence failing, const SequenceRunner& run);

// The sequence as lines to paste into a behaviour test on the scripted platform.
std::string asTestCase(const Sequence& sequence);

size_t keyCount(const Sequence& sequence);

// A count from the environment (for the longer budgets), else the given one.
size_t countFromEnvironment(const char* variable, size_t fallback);

struct ExplorationResult {
  size_t sequences = 0;
  size_t keys = 0;
  std::optional<std::string> failure;  // message, shrunk sequence and test case
};

// Explores `sequences` random sequences from `seed`; stops at the first failure and shrinks it.
ExplorationResult explore(uint32_t seed, size_t sequences, size_t longest, const KeyAlphabet& alphabet,
                          const SequenceRunner& run);

}  // namespace reliability
