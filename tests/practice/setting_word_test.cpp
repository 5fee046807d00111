// The words of the setup's choices: exactly the upper-case words the screens and the setup file
// hold, matched case and all, and any other text kept as it came.
#include "practice/setting_word.h"

#include <gtest/gtest.h>

namespace {

using practice::Display;
using practice::DisplayWord;
using practice::Source;
using practice::SourceWord;
using practice::YesNo;
using practice::YesNoWord;

TEST(SettingWord, EachChoiceHasItsWordAndReadsBackFromIt) {
  const std::pair<Source, const char*> sources[] = {{Source::Keyboard, "KEYBOARD"},
                                                    {Source::Group, "GROUP"},
                                                    {Source::Random, "RANDOM"},
                                                    {Source::File, "FILE"},
                                                    {Source::Again, "AGAIN"}};
  for (const auto& [source, word] : sources) {
    EXPECT_EQ(SourceWord(source).text(), word);
    EXPECT_EQ(SourceWord::fromText(word), source) << word;
  }
  const std::pair<Display, const char*> displays[] = {
      {Display::All, "ALL"}, {Display::Missed, "MISSED"}, {Display::No, "NO"}};
  for (const auto& [display, word] : displays) {
    EXPECT_EQ(DisplayWord(display).text(), word);
    EXPECT_EQ(DisplayWord::fromText(word), display) << word;
  }
  EXPECT_EQ(YesNoWord(YesNo::Yes).text(), "YES");
  EXPECT_EQ(YesNoWord(YesNo::No).text(), "NO");
  EXPECT_EQ(YesNoWord::fromText("YES"), YesNo::Yes);
  EXPECT_EQ(YesNoWord::fromText("NO"), YesNo::No);
}

TEST(SettingWord, AnyOtherTextIsNoChoiceAndKeepsItsText) {
  for (const char* text : {"", "yes", "Keyboard", "RANDOM ", " ALL", "MISSED2"}) {
    SCOPED_TRACE(text);
    const SourceWord source = SourceWord::fromText(text);
    const DisplayWord display = DisplayWord::fromText(text);
    const YesNoWord flag = YesNoWord::fromText(text);
    EXPECT_EQ(source, Source::Other);
    EXPECT_EQ(display, Display::Other);
    EXPECT_EQ(flag, YesNo::Other);
    EXPECT_FALSE(practice::isOn(flag));
    EXPECT_EQ(source.text(), text);
    EXPECT_EQ(display.text(), text);
    EXPECT_EQ(flag.text(), text);
  }
  // Two unknown words differ by their text, so a loaded setup compares as loaded.
  EXPECT_NE(YesNoWord::fromText("yes"), YesNoWord::fromText("Yes"));
  EXPECT_EQ(YesNoWord::fromText("yes"), YesNoWord::fromText("yes"));
}

}  // namespace
