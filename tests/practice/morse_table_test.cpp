// The Morse table as loaded at start-up, and the lookup of a character's row.
#include "practice/run_fixture.h"

namespace {

// Checks the table in two stages: first the layout that lets a row be computed from a character
// code, then FINDCODE, which depends on that layout. Rows count from 1, and both tests read the
// table through the fixture's program.
class MorseTableTest : public RunFixture {};

TEST_F(MorseTableTest, LoadsFortyFourRowsWithTheirOffsets) {
  EXPECT_EQ(program.table().tableCount, 44);
  EXPECT_EQ(program.table().firstRowOffset, 42);
  EXPECT_EQ(program.table().letterOffset, 49);
  EXPECT_EQ(program.table().spaceRow, 42);
  EXPECT_EQ(program.table().equalsRow, 43);
  EXPECT_EQ(program.table().questionRow, 44);
  // The slot after the last row holds -1 and an empty string, so it matches no character.
  EXPECT_EQ(program.table().morseCode[45], -1);
  EXPECT_EQ(program.table().morseChar[45], "");

  // Every row: its code is its character, its pattern nine characters ending in one 2 or 3.
  for (size_t r = 1; r <= 44; ++r) {
    ASSERT_EQ(program.table().morseChar[r].size(), 1u) << r;
    EXPECT_EQ(program.table().morseCode[r], static_cast<unsigned char>(program.table().morseChar[r][0])) << r;
    const std::string& p = program.table().morsePattern[r];
    ASSERT_EQ(p.size(), 9u) << r;
    const size_t end = p.find_first_of("23");
    // This must stop the test on failure, because end + 1 below would wrap to 0 when no 2 or 3 is
    // found.
    ASSERT_NE(end, std::string::npos) << r;
    EXPECT_LE(end, 6u) << r;
    // Only 0s and 1s may precede the end mark, at most six of them, and only blanks may follow it.
    // For example, "012      " has its mark at index 2.
    EXPECT_EQ(p.find_first_not_of("01"), end) << r;
    EXPECT_EQ(p.find_first_not_of(' ', end + 1), std::string::npos) << r;
  }
  // The order the lookup relies on.
  for (int code = 43; code <= 57; ++code) {
    // Codes 43 to 57 fill rows 1 to 15 without a gap: '9' is 57, and 57 - 42 = 15.
    EXPECT_EQ(program.table().morseCode[static_cast<size_t>(code - 42)], code);
  }
  for (int code = 'A'; code <= 'Z'; ++code) {
    // Letters need the larger offset because codes 58 to 64 are not stored in sequence: 'A' is 65,
    // and 65 - 49 = 16. Blank, '=' and '?' fall outside both runs and take rows 42 to 44.
    EXPECT_EQ(program.table().morseCode[static_cast<size_t>(code - 49)], code);
  }

  const std::pair<size_t, const char*> patterns[] = {
      {1, "010102   "},  {2, "1100112  "},  {3, "1000012  "},  {6, "111112   "},  {16, "012      "},
      {20, "02       "}, {35, "12       "}, {42, "3        "}, {43, "100012   "}, {44, "0011002  "},
  };
  for (const auto& [r, pattern] : patterns) EXPECT_EQ(program.table().morsePattern[r], pattern) << r;
}

TEST_F(MorseTableTest, FindCodeNormalisesAndFindsTheRow) {
  struct Case {
    int in;
    // 999 means the character has no row.
    int row;
    int normalised;
  };
  // The top bit is dropped before the other rules apply: 'z' + 128 is 250, becomes 122, then 'Z'
  // in row 41, while 13 + 128 becomes 13 and so 255. An input of 255 becomes 127, which is not
  // treated as a control code.
  const Case cases[] = {
      {'a', 16, 'A'},
      {'A', 16, 'A'},
      {65 + 128, 16, 'A'},
      {'z', 41, 'Z'},
      {'z' + 128, 41, 'Z'},
      {'+', 1, '+'},
      {'9', 15, '9'},
      {'-', 3, '-'},
      {'=', 43, '='},
      {'?', 44, '?'},
      {' ', 42, ' '},
      {32 + 128, 42, ' '},
      // Control codes, also with the top bit, become 255 and have no row.
      {'\r', 999, 255},
      {'\n', 999, 255},
      {'\t', 999, 255},
      {27, 999, 255},
      {0, 999, 255},
      {13 + 128, 999, 255},
      // Not in the library.
      {'!', 999, '!'},
      {':', 999, ':'},
      {';', 999, ';'},
      {'(', 999, '('},
      {')', 999, ')'},
      {'\'', 999, '\''},
      {'"', 999, '"'},
      {'@', 999, '@'},
      {'*', 999, '*'},
      {'[', 999, '['},
      {'{', 999, '{'},
      {127, 999, 127},
      {255, 999, 127},
      {'@' + 128, 999, '@'},
  };
  for (const auto& c : cases) {
    // Building the string by count keeps code 0 as one character instead of an empty string.
    program.setCurrentChar(std::string(1, static_cast<char>(c.in)));
    program.FINDCODE();
    EXPECT_EQ(program.table().currentRow, c.row) << "code " << c.in;
    EXPECT_EQ(program.table().charCode, c.normalised) << "code " << c.in;
    // The lookup also writes the normalised character back, even when it finds no row.
    EXPECT_EQ(program.loop().currentChar, std::string(1, static_cast<char>(c.normalised))) << "code " << c.in;
  }
}

}  // namespace
