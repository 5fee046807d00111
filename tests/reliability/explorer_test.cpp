// Seeded random key sequences through every screen of both programs, with the invariants
// checked before every key. DITDAH_EXPLORE_SEQUENCES and DITDAH_EXPLORE_SEED set a longer
// budget or another seed (make explore).
#include <gtest/gtest.h>

#include "reliability/exploration_runs.h"

namespace {
using namespace reliability;

// The sanitized build runs about ten times slower: a quarter of the budget keeps it well
// within the test's time limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSequences = 500;
#else
constexpr size_t kSequences = 2000;
#endif

uint32_t seed(uint32_t fallback) {
  return static_cast<uint32_t>(countFromEnvironment("DITDAH_EXPLORE_SEED", fallback));
}

TEST(KeySequenceExplorer, PracticeProgramKeepsItsInvariantsUnderRandomKeys) {
  const size_t sequences = countFromEnvironment("DITDAH_EXPLORE_SEQUENCES", kSequences);
  ScreenTally tally;
  const ExplorationResult result = explore(seed(1989), sequences, 120, practiceAlphabet(),
                                           [&](const Sequence& s) { return runPracticeSequence(s, &tally); });
  EXPECT_FALSE(result.failure) << *result.failure;
  std::printf("ditdah1: %zu sequences, %zu keys; keys taken at each screen:\n", result.sequences,
              result.keys);
  for (const auto& [screen, keys] : tally) std::printf("  %-20s %zu\n", screen.c_str(), keys);
  // Every screen must have been reached, or the exploration proves little.
  EXPECT_EQ(tally.size(), 19u);
}

TEST(KeySequenceExplorer, GeneratorKeepsItsInvariantsUnderRandomKeys) {
  const size_t sequences = countFromEnvironment("DITDAH_EXPLORE_SEQUENCES", kSequences) / 8;
  const ExplorationResult result =
      explore(seed(2026), sequences, 40, generatorAlphabet(), runGeneratorSequence);
  EXPECT_FALSE(result.failure) << *result.failure;
  std::printf("ditdah2: %zu sequences, %zu keys\n", result.sequences, result.keys);
}

// The shrinker and the printed case work on a failure planted for the purpose.
TEST(KeySequenceExplorer, ShrinksAFailureToTheKeysThatCauseIt) {
  const SequenceRunner failsWithTwoXs = [](const Sequence& sequence) -> std::optional<std::string> {
    int xs = 0;
    for (const auto& action : sequence) {
      for (const auto& key : action) xs += key == "X" ? 1 : 0;
    }
    return xs >= 2 ? std::optional<std::string>("two Xs") : std::nullopt;
  };
  const Sequence failing = {{"A"}, {"X"}, {"B", "C", "\r"}, {console::scanKey(59)}, {"X"}, {"D"}};
  const Sequence shortest = shrink(failing, failsWithTwoXs);
  EXPECT_EQ(keyCount(shortest), 2u);
  EXPECT_EQ(asTestCase(shortest), "  platform.type(\"XX\");\n");
  EXPECT_EQ(asTestCase({{"\x1b", "\"", console::scanKey(72)}}),
            "  platform.type(\"\\x1b\"\"\\\"\");\n  platform.key(console::scanKey(72));\n");
}
}  // namespace
