#pragma once
// The second station's keying: the characters of a text (endlessly, from a point chosen by
// the seed) or random five-character groups, as tones and rests with the standard element
// timing at its own speed. Uses the practice Morse table; knows nothing of the sound.

#include <cstdint>
#include <string>

#include "console/band/gaussian_noise.h"
#include "console/band/tone_segment_source.h"
#include "practice/morse_table.h"

namespace practice {

class InterferenceKeyer final : public console::ToneSegmentSource {
 public:
  // `text` empty: random groups. Characters without Morse code are left out.
  InterferenceKeyer(const std::string& text, int frequency, double wordsPerMinute, std::uint64_t seed);

  // Whether `text` holds any character with Morse code, so that the keyer sends it rather
  // than random groups.
  static bool canSend(const std::string& text);

  console::ToneSegment next() override;
  bool atCharacterEnd() const override;
  double dotSeconds() const { return dot_; }

 private:
  char nextCharacter();
  console::ToneSegment segment(int frequency, double dots);

  MorseTable table_;
  std::string text_;  // only characters the table knows, in the table's upper case
  std::size_t textAt_ = 0;
  console::GaussianNoise random_;
  int groupLength_ = 0;  // characters of the random group sent so far
  int frequency_;
  double dot_;
  double time_ = 0;
  const std::string* pattern_ = nullptr;  // the character being sent
  std::size_t element_ = 0;
  bool gapDue_ = false;  // the rest after a mark
};

}  // namespace practice
