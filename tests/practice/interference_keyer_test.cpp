// The second station's keying: the Morse of its text with the standard element timing, for
// ever; random five-character groups when it has no text.
#include "practice/interference_keyer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace practice {
namespace {

// The keying read back as dots, dashes, character and word gaps, in dot units.
std::string readBack(InterferenceKeyer& keyer, double seconds, double& firstMark) {
  std::string morse;
  double rest = 0;
  firstMark = -1;
  for (double t = -10; t < seconds;) {
    const console::ToneSegment s = keyer.next();
    t = s.end;
    const double dots = (s.end - s.start) / keyer.dotSeconds();
    EXPECT_NEAR(dots, std::round(dots), 1e-6);
    if (s.frequency == console::kRestFrequency) {
      rest += dots;
      continue;
    }
    if (firstMark < 0) firstMark = s.start;
    if (std::lround(rest) == 3) morse += ' ';
    if (std::lround(rest) == 7) morse += " / ";
    rest = 0;
    EXPECT_EQ(s.frequency, 1000);
    morse += std::lround(dots) == 1 ? "." : "-";
  }
  return morse;
}

TEST(InterferenceKeyer, SendsItsTextInMorseAtItsSpeedOverAndOver) {
  InterferenceKeyer keyer("paris\n", 1000, 20, 0);
  EXPECT_DOUBLE_EQ(keyer.dotSeconds(), 0.06);
  double firstMark = 0;
  const std::string morse = readBack(keyer, 30, firstMark);
  // PARIS is 50 dots with its word space: 3 s at 20 wpm, so ten times in 30 s, from any letter.
  const std::string paris = ".--. .- .-. .. ... / ";
  const std::size_t start = morse.find(paris);
  ASSERT_NE(start, std::string::npos) << morse;
  EXPECT_EQ(morse.substr(start, paris.size() * 8), [&] {
    std::string times;
    for (int i = 0; i < 8; ++i) times += paris;
    return times;
  }());
  EXPECT_LE(firstMark, 2.0) << "on the air within two seconds";
}

// The text is folded as a practice run folds its input file (upper case, no top bit), its
// line breaks and tabs part words, and what has no Morse is left out.
TEST(InterferenceKeyer, KeysTheTextAsFolded) {
  const std::pair<const char*, const char*> cases[] = {
      {"pAr\xc9s", "PARIS"},
      {"p\xc1\xf2is", "PARIS"},
      {"cq\r\n\tde\x8a", "CQ DE "},
      {"a(b\x01)c", "ABC"},
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(folded);
    InterferenceKeyer raw(text, 1000, 20, 7);
    InterferenceKeyer clean(folded, 1000, 20, 7);
    double first = 0;
    EXPECT_EQ(readBack(raw, 20, first), readBack(clean, 20, first));
  }
}

TEST(InterferenceKeyer, WithoutTextSendsRandomGroupsOfFive) {
  InterferenceKeyer keyer("", 1000, 25, 9);
  double firstMark = 0;
  const std::string morse = readBack(keyer, 120, firstMark);
  std::size_t groups = 0;
  std::map<std::string, int> characters;
  for (std::size_t at = morse.find(" / "); at != std::string::npos;) {
    const std::size_t next = morse.find(" / ", at + 3);
    if (next == std::string::npos) break;
    const std::string group = morse.substr(at + 3, next - at - 3);
    EXPECT_EQ(std::count(group.begin(), group.end(), ' '), 4) << group;
    std::size_t from = 0;
    for (std::size_t space = group.find(' '); from <= group.size(); space = group.find(' ', from)) {
      ++characters[group.substr(from, space - from)];
      if (space == std::string::npos) break;
      from = space + 1;
    }
    ++groups;
    at = next;
  }
  EXPECT_GT(groups, 20U);
  EXPECT_GT(characters.size(), 25U) << "letters and digits alike";
}

TEST(InterferenceKeyer, TheSeedChoosesWhereInTheTextItIs) {
  InterferenceKeyer a("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 1000, 20, 1);
  InterferenceKeyer b("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 1000, 20, 2);
  double first = 0;
  EXPECT_NE(readBack(a, 5, first), readBack(b, 5, first));
}

// Where the station could stop without breaking a character off: after the rest that
// follows a character's last mark, never between its marks.
TEST(InterferenceKeyer, KnowsWhereItsCharactersEnd) {
  InterferenceKeyer keyer("AN", 1000, 20, 0);
  std::string morse;
  for (int i = 0; i < 60; ++i) {
    const console::ToneSegment s = keyer.next();
    if (s.frequency != console::kRestFrequency) {
      morse += std::lround((s.end - s.start) / keyer.dotSeconds()) == 1 ? "." : "-";
    }
    if (keyer.atCharacterEnd()) morse += '|';
  }
  // The text starts where the seed put it; every character whole between two ends.
  for (std::size_t from = morse.find('|'); from + 1 < morse.size();) {
    const std::size_t to = morse.find('|', from + 1);
    if (to == std::string::npos) break;
    const std::string character = morse.substr(from + 1, to - from - 1);
    EXPECT_TRUE(character.empty() || character == ".-" || character == "-.") << morse;
    from = to;
  }
  EXPECT_NE(morse.find("|.-|"), std::string::npos) << morse;
  EXPECT_NE(morse.find("|-.|"), std::string::npos) << morse;
}

TEST(InterferenceKeyer, CanSendOnlyATextWithMorseInIt) {
  for (const auto& [text, sendable] :
       {std::pair{"", false}, {" \n\t\r\n", false}, {"~~{}", false}, {"cq", true}, {"  \n73\n", true}}) {
    EXPECT_EQ(InterferenceKeyer::canSend(text), sendable) << text;
  }
}

}  // namespace
}  // namespace practice
