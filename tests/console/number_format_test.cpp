/*
 * Checks how numbers become text: printedNumber puts a blank or minus in front and a blank behind,
 * numberText leaves out the trailing blank, and formatted fits a value into a pattern of # places.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

using namespace console;

TEST(NumberFormat, PrintedNumbersCarryTheSignBlankAndATrailingBlank) {
  EXPECT_EQ(printedNumber(22), " 22 ");
  EXPECT_EQ(printedNumber(0), " 0 ");
  EXPECT_EQ(printedNumber(-5), "-5 ");
  EXPECT_EQ(printedNumber(60000), " 60000 ");
  EXPECT_EQ(numberText(22LL), " 22");
  EXPECT_EQ(numberText(-1LL), "-1");
}

TEST(NumberFormat, PatternsRightAlignInFivePlaces) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // Values are padded on the left to the pattern's width. One that does not fit is shown in full
  // behind a %, so 1000 in "###.#" gives "%1000.0". Halves round away from zero: 81.25 becomes
  // 81.3, where rounding to even would give 81.2.
  const Case cases[] = {
      {"#####", 1, "    1"},        {"#####", 8, "    8"},         {"#####", 32767, "32767"},
      {"#####", 123456, "%123456"}, {"###.#", 100, "100.0"},       {"###.#", 87.5, " 87.5"},
      {"###.#", 50, " 50.0"},       {"###.#", 200.0 / 3, " 66.7"}, {"###.#", 81.25, " 81.3"},
      {"###.#", 0, "  0.0"},        {"###.#", 0.05, "  0.1"},      {"###.#", 1000, "%1000.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

TEST(NumberFormat, AccuracyIsRoundedFromTheSinglePrecisionValue) {
  // 13 right of 16 answers: 81.25 exactly, shown as 81.3.
  const float accuracy = 13.0f / 16.0f * 100.0f;
  EXPECT_EQ(formatted("###.#", accuracy), " 81.3");
  const float twoOfThree = 2.0f / 3.0f * 100.0f;
  EXPECT_EQ(formatted("###.#", twoOfThree), " 66.7");
}
