// The colours menu's stepping and when it applies the colours; the tone menu's test tone.
#include <limits>

#include "console/tone_queue.h"
#include "menu_fixture.h"

namespace {

using practice::PracticeProgram;

TEST_F(MenuFixture, ColoursStepAndWrapOnlyAtExactly15And0) {
  struct Case {
    int foreground, background;
    std::string keys;
    int wantForeground, wantBackground;
  };
  constexpr int kHighest = std::numeric_limits<int16_t>::max();
  constexpr int kLowest = std::numeric_limits<int16_t>::min();
  const Case cases[] = {
      {10, 0, "111111", 0, 0},  // 11, 12, 13, 14, 15, 0
      {10, 0, "4", 10, 15},
      {0, 15, "23", 15, 0},
      {15, 0, "12", 15, 0},
      {3, 9, "M", 7, 0},
      {10, 0, std::string(10, '3'), 10, 10},  // invisible text is allowed
      {10, 10, "m", 7, 0},
      // Loaded from a setup file outside 0 to 15: stepped by one until 15 or 0 is reached.
      {20, 17, "24444", 19, 13},
      {20, 16, "13", 21, 17},
      {-3, -1, "134", -2, 15},  // -1 reaches 0, then wraps
      {-3, -1, "2", -4, -1},
      // The step stops at the edge of a 16-bit value, so the setup can still be saved.
      {kHighest, kLowest, "14", kHighest, kLowest},
  };
  for (const auto& c : cases) {
    program.setup().foregroundColor = c.foreground;
    program.setup().backgroundColor = c.background;
    ASSERT_TRUE(runMenu(&PracticeProgram::COLORMENU, c.keys + "\x1b"));
    EXPECT_EQ(program.setup().foregroundColor, c.wantForeground)
        << c.foreground << "/" << c.background << " " << c.keys;
    EXPECT_EQ(program.setup().backgroundColor, c.wantBackground)
        << c.foreground << "/" << c.background << " " << c.keys;
  }
}

TEST_F(MenuFixture, ColourKeysApplyTheColoursToTheWholeScreenAtOnce) {
  // Colours on screen that differ from the setup show whether a key applied the setup's.
  struct Case {
    std::string keys;
    int foreground, background;
  };
  const Case cases[] = {
      {"x", 3, 5},  // not in the key table: nothing is applied
      {"1", 11, 0}, {"2", 9, 0}, {"3", 10, 1}, {"4", 10, 15}, {"M", 7, 0}, {"3x", 10, 1},
  };
  for (const auto& c : cases) {
    program.SETDEFAULTS();
    machine.setColor(3, 5);
    ASSERT_FALSE(runMenu(&PracticeProgram::COLORMENU, c.keys));
    for (int r : {1, 4, 16, 24, 25}) {
      EXPECT_EQ(screen().cell(r, 80), (console::Cell{' ', int16_t(c.foreground), int16_t(c.background)}))
          << c.keys << " row " << r;
    }
    EXPECT_EQ(screen().cell(4, 18), (console::Cell{'S', int16_t(c.foreground), int16_t(c.background)}))
        << c.keys;
    expectCursorBehindPrompt(16, 30);
  }
}

TEST_F(MenuFixture, SoundPlaysTheTestToneAndPressesPlayBackToBack) {
  // S, a step up, S, S: queued at once, each tone where the previous one ended.
  ASSERT_TRUE(runMenu(&PracticeProgram::TONEMENU, "S1SS\x1b"));
  const double length = 5 / console::kTicksPerSecond;
  const auto& tones = platform.tones.segments;
  ASSERT_EQ(tones.size(), 3u);
  const int pitches[] = {700, 800, 800};
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].frequency, pitches[i]) << i;
    EXPECT_NEAR(tones[i].start, static_cast<double>(i) * length, 1e-9) << i;
    EXPECT_NEAR(tones[i].end - tones[i].start, length, 1e-9) << i;
  }
  EXPECT_TRUE(platform.tones.stops.empty());
  // The menu did not wait for the tones to end: it was left while the last one still sounds.
  EXPECT_LT(platform.now(), tones.back().start + 0.001);
}

TEST_F(MenuFixture, APitchTheToneGeneratorRefusesIsReportedAndTheMenuGoesOn) {
  program.setup().toneFrequency = 20;  // only a loaded setup file can hold this
  ASSERT_FALSE(runMenu(&PracticeProgram::TONEMENU, "S"));
  EXPECT_EQ(row(10), testing_support::rowWith(10, "Illegal function call"));
  EXPECT_EQ(row(16), testing_support::rowWith(27, "Press any key to continue."));
  ASSERT_TRUE(runMenu(&PracticeProgram::TONEMENU, " 1\x1b"));
  EXPECT_EQ(program.setup().toneFrequency, 120);
  EXPECT_TRUE(platform.tones.segments.empty());
}

}  // namespace
