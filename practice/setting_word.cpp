/*
 * Converts between setup words and enumerators through one table per enumeration, searched in both
 * directions. Overloads of wordsOf pick the table by type, so the templates serve all three
 * enumerations.
 */
#include "practice/setting_word.h"

#include <array>
#include <utility>

namespace practice {

namespace {
// Here n must equal the number of rows: a spare row would pair the first enumerator with empty
// text, and fromText("") would return it.
template <class Mode, size_t n>
using Words = std::array<std::pair<Mode, std::string_view>, n>;

constexpr Words<Source, 5> kSourceWords{{
    {Source::Keyboard, "KEYBOARD"},
    {Source::Group, "GROUP"},
    {Source::Random, "RANDOM"},
    {Source::File, "FILE"},
    {Source::Again, "AGAIN"},
}};
constexpr Words<Display, 3> kDisplayWords{{
    {Display::All, "ALL"},
    {Display::Missed, "MISSED"},
    {Display::No, "NO"},
}};
constexpr Words<YesNo, 2> kYesNoWords{{
    {YesNo::Yes, "YES"},
    {YesNo::No, "NO"},
}};

// Only the argument's type matters; its value is ignored.
constexpr const auto& wordsOf(Source) { return kSourceWords; }
constexpr const auto& wordsOf(Display) { return kDisplayWords; }
constexpr const auto& wordsOf(YesNo) { return kYesNoWords; }

template <class Mode>
std::string_view textOf(Mode mode) {
  for (const auto& [known, text] : wordsOf(mode)) {
    if (known == mode) return text;
  }
  // `Other` has no row, so it ends here.
  return {};
}
}  // namespace

std::string_view wordText(Source source) { return textOf(source); }
std::string_view wordText(Display display) { return textOf(display); }
std::string_view wordText(YesNo yesNo) { return textOf(yesNo); }

template <class Mode>
SettingWord<Mode> SettingWord<Mode>::fromText(std::string_view text) {
  for (const auto& [known, word] : wordsOf(Mode::Other)) {
    if (word == text) return SettingWord(known);
  }
  SettingWord other;
  other.otherText_ = text;
  return other;
}

template <class Mode>
std::string SettingWord<Mode>::text() const {
  return mode_ == Mode::Other ? otherText_ : std::string(wordText(mode_));
}

// The header declares these instantiations extern, so other files link to the ones made here.
template class SettingWord<Source>;
template class SettingWord<Display>;
template class SettingWord<YesNo>;

}  // namespace practice
