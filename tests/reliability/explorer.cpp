/*
 * Draws random key sequences from a weighted alphabet, runs each through a callback and, at the
 * first failure, cuts the sequence down and prints it as test code. A single generator seeded once
 * feeds all draws, so the same seed, alphabet and length limit lead to the same sequences again.
 * Shrinking draws nothing at random: it reruns the callback on ever smaller candidates, so the
 * callback must give the same verdict for the same keys.
 */
#include "reliability/explorer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace reliability {

namespace {
constexpr unsigned char kScanKeys[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134,
                                       71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 15};
// A plain array rather than a string literal, whose closing NUL std::size would count and pick()
// could draw.
const char kEditKeys[] = {console::kEnter, console::kEsc, console::kTab, console::kBackspace};

// Needs a count of at least 1, because count - 1 would wrap round for 0. The result refers into
// the caller's array.
template <typename T>
const T& pick(std::mt19937& rng, const T* items, size_t count) {
  return items[std::uniform_int_distribution<size_t>(0, count - 1)(rng)];
}

Action single(char ch) { return Action{console::KeyString(1, ch)}; }

// Keeps the line and its Enter in one action, so shrink() first tries to drop it whole; "AA" gives
// three keys.
Action typedLine(const std::string& text) {
  Action action;
  for (char ch : text) action.push_back(console::KeyString(1, ch));
  action.push_back(console::KeyString(1, console::kEnter));
  return action;
}

std::string escaped(const std::string& keys) {
  std::string out;
  for (char ch : keys) {
    // Without the cast a byte such as 0x80 could be negative and print with leading ffffff.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte >= 32 && byte < 127) {
      out += ch;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x\"\"", byte);  // "" ends the hex escape
      out += buffer;
    }
  }
  return out;
}
}  // namespace

Sequence randomSequence(std::mt19937& rng, const KeyAlphabet& alphabet, size_t actions) {
  // The order must match the case numbers below, since the distribution returns an index into this
  // array. An empty list gets weight 0, which keeps pick() from being called on it.
  const int weights[] = {alphabet.menuWeight,
                         alphabet.digitWeight,
                         alphabet.editWeight,
                         alphabet.scanWeight,
                         alphabet.lines.empty() ? 0 : alphabet.lineWeight,
                         alphabet.otherWeight,
                         alphabet.rareKeys.empty() ? 0 : alphabet.rareWeight,
                         alphabet.heldWeight};
  std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
  Sequence sequence;
  for (size_t i = 0; i < actions; ++i) {
    switch (kind(rng)) {
      case 0: {
        char ch = pick(rng, alphabet.menuKeys.data(), alphabet.menuKeys.size());
        // Now and then in lower case: the screens upper-case their keys.
        if (ch >= 'A' && ch <= 'Z' && rng() % 5 == 0) ch = static_cast<char>(ch - 'A' + 'a');
        sequence.push_back(single(ch));
        break;
      }
      case 1:
        sequence.push_back(single(static_cast<char>('0' + rng() % 10)));
        break;
      case 2:
        sequence.push_back(single(pick(rng, kEditKeys, std::size(kEditKeys))));
        break;
      case 3:
        sequence.push_back(Action{console::scanKey(pick(rng, kScanKeys, std::size(kScanKeys)))});
        break;
      case 4:
        sequence.push_back(typedLine(pick(rng, alphabet.lines.data(), alphabet.lines.size())));
        break;
      case 5:
        // The remainder runs from 0 to 94, which gives the printable characters 32 to 126.
        sequence.push_back(single(static_cast<char>(32 + rng() % 95)));
        break;
      case 6:
        sequence.push_back(single(pick(rng, alphabet.rareKeys.data(), alphabet.rareKeys.size())));
        break;
      default: {
        const Action held(10 + rng() % 141, console::KeyString(1, static_cast<char>('1' + rng() % 6)));
        sequence.push_back(held);
        break;
      }
    }
  }
  return sequence;
}

size_t keyCount(const Sequence& sequence) {
  size_t keys = 0;
  for (const auto& action : sequence) keys += action.size();
  return keys;
}

// Expects a sequence that already fails. Any failure counts, not just the first message, so the
// result may fail for another reason. With six actions the chunks are 3, then 1; a single action
// gives chunk 0 and goes straight to the key pass.
Sequence shrink(Sequence failing, const SequenceRunner& run) {
  // Remove chunks of actions, halving the chunk size, while the failure stays.
  for (size_t chunk = failing.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= failing.size();) {
      Sequence candidate = failing;
      candidate.erase(candidate.begin() + static_cast<long>(at),
                      candidate.begin() + static_cast<long>(at + chunk));
      // After a removal the position stays, because the following actions have moved up into it. A
      // tail shorter than the chunk is left for the smaller sizes.
      if (run(candidate)) {
        failing = std::move(candidate);
      } else {
        at += chunk;
      }
    }
  }
  // Then split the typed lines into keys and remove single keys.
  Sequence keys;
  for (const auto& action : failing) {
    for (const auto& key : action) keys.push_back(Action{key});
  }
  for (size_t at = 0; at < keys.size();) {
    Sequence candidate = keys;
    candidate.erase(candidate.begin() + static_cast<long>(at));
    if (run(candidate)) {
      keys = std::move(candidate);
    } else {
      ++at;
    }
  }
  return keys;
}

// Single-byte keys gather into one type() call. A scan key first flushes them, which keeps the
// printed calls in the order of the keys.
std::string asTestCase(const Sequence& sequence) {
  std::ostringstream out;
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) out << "  platform.type(\"" << escaped(pending) << "\");\n";
    pending.clear();
  };
  for (const auto& action : sequence) {
    for (const auto& key : action) {
      if (key.size() == 1) {
        pending += key;
      } else {
        flush();
        // The code is the second byte of the key; through a signed char, 133 would print as -123.
        out << "  platform.key(console::scanKey(" << static_cast<int>(static_cast<unsigned char>(key[1]))
            << "));\n";
      }
    }
  }
  flush();
  return out.str();
}

// Unset and empty both mean the fallback. Text that does not start with a number reads as 0.
size_t countFromEnvironment(const char* variable, size_t fallback) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<size_t>(std::strtoull(text, nullptr, 10));
}

ExplorationResult explore(uint32_t seed, size_t sequences, size_t longest, const KeyAlphabet& alphabet,
                          const SequenceRunner& run) {
  ExplorationResult result;
  std::mt19937 rng(seed);
  for (size_t n = 0; n < sequences; ++n) {
    // The length runs from 1 to longest, which must therefore not be 0. Later sequences depend on
    // all earlier draws, so number n is reached again only by drawing those before it.
    const size_t length = 1 + rng() % longest;
    const Sequence sequence = randomSequence(rng, alphabet, length);
    ++result.sequences;
    result.keys += keyCount(sequence);
    if (auto failure = run(sequence)) {
      const Sequence shortest = shrink(sequence, run);
      std::ostringstream report;
      // Both messages are reported, since the shrunk keys may break something else than the full
      // sequence did; the rerun fetches theirs.
      report << "sequence " << n << " of seed " << seed << " (" << keyCount(sequence)
             << " keys) fails: " << *failure << "\nshrunk to " << keyCount(shortest)
             << " keys, which fail with: " << run(shortest).value_or("?") << "\nas a test case:\n"
             << asTestCase(shortest);
      result.failure = report.str();
      return result;
    }
  }
  return result;
}

}  // namespace reliability
