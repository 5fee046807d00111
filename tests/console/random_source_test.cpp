#include "console/random_source.h"

#include <gtest/gtest.h>

TEST(RandomSource, SameSeedSameSequenceInRangeAndPortable) {
  console::RandomSource a, b;
  a.randomize(7);
  b.randomize(7);
  for (int i = 0; i < 1000; ++i) {
    const float x = a.random();
    EXPECT_EQ(x, b.random());
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
  }
  // mt19937 is fixed by the standard: its 10000th draw from the default seed is 4123659995,
  // so our values cannot differ between compilers.
  console::RandomSource c;
  c.randomize(5489);
  float last = 0;
  for (int i = 0; i < 10000; ++i) last = c.random();
  EXPECT_EQ(last, static_cast<float>(4123659995u >> 8) / 16777216.0f);
}
