#pragma once
// The setup's choices as types. On the screens and in the setup file a choice is an upper-case
// word ("YES", "RANDOM", "MISSED"), compared exactly, case included. In the program it is an
// enumerator, and the words live in one table (setting_word.cpp) that the setup file and the
// screens read.
//
// A hand-edited setup file may hold any text where a word belongs. Such a text is kept as it
// was read, as `Other`: it behaves as no known word (a yes/no field is on only when it is
// `Yes`), shows on the screens as it stands and is written back unchanged.

#include <string>
#include <string_view>

namespace practice {

// Where practice characters come from. `Again` is the repetition of a missed character, held
// only during a run (or by a damaged setup file).
enum class Source { Keyboard, Group, Random, File, Again, Other };
// Which characters the practice window shows.
enum class Display { All, Missed, No, Other };
// A switch: on only when it is `Yes`. `Other` is neither on nor "NO".
enum class YesNo { Yes, No, Other };

template <class Mode>
class SettingWord {
 public:
  // The empty text, as in a setup not yet given its defaults.
  SettingWord() = default;
  // Not explicit: a field is assigned its enumerator directly.
  constexpr SettingWord(Mode mode) : mode_(mode) {}

  // The word for `text`, or `Other` keeping `text` when no word matches exactly.
  static SettingWord fromText(std::string_view text);

  Mode mode() const { return mode_; }
  // The word as the screens show it and the setup file holds it.
  std::string text() const;

  friend bool operator==(const SettingWord& word, Mode mode) { return word.mode_ == mode; }
  bool operator==(const SettingWord&) const = default;

 private:
  Mode mode_ = Mode::Other;
  std::string otherText_;  // only for `Other`
};

using SourceWord = SettingWord<Source>;
using DisplayWord = SettingWord<Display>;
using YesNoWord = SettingWord<YesNo>;

extern template class SettingWord<Source>;
extern template class SettingWord<Display>;
extern template class SettingWord<YesNo>;

// The word of a known choice; empty for `Other`.
std::string_view wordText(Source source);
std::string_view wordText(Display display);
std::string_view wordText(YesNo yesNo);

inline YesNo yesNo(bool on) { return on ? YesNo::Yes : YesNo::No; }
inline bool isOn(const YesNoWord& flag) { return flag == YesNo::Yes; }

}  // namespace practice
