#pragma once
// The state and score of one practice run: the answers counted in keyboard response mode,
// the groups drawn, the characters sent and to repeat, and the source to restore at the end.

#include <cstdint>
#include <string>

#include "practice/setting_word.h"

namespace practice {

struct RunState {
  // 32-bit counters: a run of more than 32767 answers must not wrap the score.
  std::int32_t hits = 0;
  std::int32_t misses = 0;
  std::int64_t responses = 0;
  float accuracy = 0;
  int groupCount = 0;
  int groupsOnLine = 0;
  int savedRow = 0;
  int savedColumn = 0;
  std::string keyText;
  int sentCount = 0;
  SourceWord savedSource;
  float repeatsLeft = 0;
  std::string previousChar;
  std::uint64_t silencesAtStart = 0;  // the sound's silences before the run

  // Brings responses and accuracy up to the answers counted.
  void tally() {
    responses = static_cast<std::int64_t>(misses) + hits;
    accuracy = static_cast<float>(hits) / static_cast<float>(responses) * 100;
  }
};

}  // namespace practice
