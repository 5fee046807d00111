// Start-up state, the timing values and the minutes-limit timer of the main loop.
#include "support/practice_fixture.h"

namespace {

class StartUp : public PracticeFixture {
 protected:
  // The defaults alone: LOADTABLE is not called, since these tests need no Morse patterns.
  void SetUp() override { program.SETDEFAULTS(); }
};

}  // namespace

TEST_F(StartUp, TheSameSecondsValueGivesTheSameRandomSequence) {
  // 10:15:07 and 11:40:07 seed alike; 11:40:08 does not.
  auto draws = [](int timeOfDay) {
    // A program of its own: the start time is the platform's before the machine is built.
    console::ScriptedPlatform seeded;
    seeded.setStartTimeOfDay(timeOfDay);
    console::Machine seededMachine(seeded);
    practice::PracticeProgram seededProgram(seededMachine);
    seededProgram.SETDEFAULTS();
    std::vector<float> values;
    values.reserve(20);
    for (int i = 0; i < 20; ++i) values.push_back(seededMachine.random());
    return values;
  };
  // Both times are 7 seconds past a minute: 36907 and 42007 seconds lie 5100 apart, a whole 85
  // minutes. One second more changes the sequence.
  EXPECT_EQ(draws(10 * 3600 + 15 * 60 + 7), draws(11 * 3600 + 40 * 60 + 7));
  EXPECT_NE(draws(10 * 3600 + 15 * 60 + 7), draws(11 * 3600 + 40 * 60 + 8));
}

TEST_F(StartUp, TimingValuesFollowTheRates) {
  struct Case {
    int element, pause;
    float dot, charPause, wordPause;
  };
  // Times are in ticks, 18.2 to the second. A dot is 21.84 ticks (1.2 s) over the element rate:
  // 21.84 / 22 = 0.99273. The pauses follow the pause rate alone, 5 and 7 such units: at 15 wpm a
  // unit is 1.456, giving 7.28 and 10.192.
  const Case cases[] = {
      {22, 15, 0.99273f, 7.28f, 10.192f},
      {100, 100, 0.2184f, 1.092f, 1.5288f},
      {5, 5, 4.368f, 21.84f, 30.576f},
  };
  for (const auto& c : cases) {
    program.setup().elementRate = c.element;
    program.setup().pauseRate = c.pause;
    program.SETTIMING();
    EXPECT_NEAR(program.timing().dotTicks, c.dot, 1e-5) << c.element;
    EXPECT_FLOAT_EQ(program.timing().dashTicks, program.timing().dotTicks * 3);
    EXPECT_NEAR(program.timing().charPauseTicks, c.charPause, 1e-4) << c.pause;
    EXPECT_NEAR(program.timing().wordPauseTicks, c.wordPause, 1e-4) << c.pause;
  }
  program.setup().practiceChars = "ABC";
  program.SETTIMING();
  // The table counts from 1, so three characters fill entries 1 to 3.
  EXPECT_EQ(program.timing().practiceLength, 3);
  EXPECT_EQ(program.timing().practiceTable[1], 'A');
  EXPECT_EQ(program.timing().practiceTable[3], 'C');
  // An empty set resets the length and leaves the old entries, so a reader of the table must go by
  // practiceLength.
  program.setup().practiceChars = "";
  program.SETTIMING();
  EXPECT_EQ(program.timing().practiceLength, 0);
  EXPECT_EQ(program.timing().practiceTable[1], 'A');  // left as it was
}

TEST_F(StartUp, TimeUpOnlyStoresEsc) {
  // A character is already waiting, to show that TIMEUP replaces it.
  program.setCurrentChar("K");
  program.TIMEUP();
  EXPECT_EQ(program.loop().currentChar, "\x1b");
  // An empty string is stored as one blank, so the current character keeps a length of one.
  program.setCurrentChar("");
  EXPECT_EQ(program.loop().currentChar, " ");
}
