#include "practice/interference_keyer.h"

#include <algorithm>

namespace practice {
namespace {

constexpr char kGroupCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kGroupLength = 5;

// A character's code as FINDCODE folds a byte of a text file, except that the text's line
// breaks and tabs part words.
int codeOf(char character) {
  const int low = static_cast<unsigned char>(character) & 0x7F;
  if (low == '\n' || low == '\r' || low == '\t') return ' ';
  return MorseTable::normalisedCode(character);
}

}  // namespace

bool InterferenceKeyer::canSend(const std::string& text) {
  MorseTable table;
  table.load();
  return std::any_of(text.begin(), text.end(), [&table](char character) {
    const int code = codeOf(character);
    return code != ' ' && table.rowOf(code) != MorseTable::kNoRow;
  });
}

InterferenceKeyer::InterferenceKeyer(const std::string& text, int frequency, double wordsPerMinute,
                                     std::uint64_t seed)
    : random_(seed), frequency_(frequency), dot_(1.2 / wordsPerMinute) {
  table_.load();
  for (const char character : text) {
    const int code = codeOf(character);
    if (table_.rowOf(code) == MorseTable::kNoRow) continue;
    // One space between words, however the text lays them out.
    if (code == ' ' && (text_.empty() || text_.back() == ' ')) continue;
    text_.push_back(static_cast<char>(code));
  }
  if (!text_.empty()) {
    if (text_.back() != ' ') text_.push_back(' ');
    textAt_ = static_cast<std::size_t>(random_.uniform() * static_cast<double>(text_.size()));
  }
  // It was on the air before the run began: the first mark comes within a second or two.
  time_ = -random_.uniform() * 2;
}

char InterferenceKeyer::nextCharacter() {
  if (!text_.empty()) {
    const char character = text_[textAt_];
    textAt_ = (textAt_ + 1) % text_.size();
    return character;
  }
  if (groupLength_ == kGroupLength) {
    groupLength_ = 0;
    return ' ';
  }
  ++groupLength_;
  const auto pick = static_cast<std::size_t>(random_.uniform() * (sizeof kGroupCharacters - 1));
  return kGroupCharacters[pick];
}

console::ToneSegment InterferenceKeyer::segment(int frequency, double dots) {
  const double start = time_;
  time_ += dots * dot_;
  return {frequency, start, time_};
}

// Past the rest after a character's last mark, or before the first character.
bool InterferenceKeyer::atCharacterEnd() const {
  if (gapDue_) return false;
  if (pattern_ == nullptr || element_ >= pattern_->size()) return true;
  const char element = (*pattern_)[element_];
  return element != '0' && element != '1';
}

// Each mark is followed by a rest of one dot; the end of a character makes that three, and
// a word space seven.
console::ToneSegment InterferenceKeyer::next() {
  if (gapDue_) {
    gapDue_ = false;
    return segment(console::kRestFrequency, 1);
  }
  for (;;) {
    if (pattern_ == nullptr || element_ >= pattern_->size()) {
      pattern_ = &table_.morsePattern[static_cast<std::size_t>(table_.rowOf(nextCharacter()))];
      element_ = 0;
    }
    switch ((*pattern_)[element_++]) {
      case '0':
        gapDue_ = true;
        return segment(frequency_, 1);
      case '1':
        gapDue_ = true;
        return segment(frequency_, 3);
      case '2':
        element_ = pattern_->size();
        return segment(console::kRestFrequency, 2);
      case '3':
        element_ = pattern_->size();
        return segment(console::kRestFrequency, 4);
      default:
        break;
    }
  }
}

}  // namespace practice
