// The code sender: tones and rests of one character, their exact lengths at the rates, and
// the way they join.
#include "practice/run_fixture.h"

namespace {

class CodeSenderTest : public RunFixture {
 protected:
  // FINDCODE has to run between the other two calls, since it finds the code of the current
  // character that SENDCODE then sends. The caller runs SETTIMING beforehand, and again after
  // changing a rate.
  void send(char ch) {
    program.setCurrentChar(std::string(1, ch));
    program.FINDCODE();
    program.SENDCODE();
  }
};

// Silence is recorded as a tone segment with this frequency, so rests can be counted and measured
// like marks.
constexpr int kRest = console::kRestFrequency;

TEST_F(CodeSenderTest, AAtTheDefaultsIsFiveStepsBackToBack) {
  program.SETTIMING();
  send('A');
  // A dot lasts 1.2 s divided by the element rate and a dash three dots. The pause after the
  // character follows the pause rate alone: 6.0 / 15 is 0.4 s, five dots at 15 wpm. Six dots of
  // 1.2 / 22 plus 0.4 s give the end time of 0.72727 s checked below.
  const double dot = 1.2 / 22, dash = 3.6 / 22, pause = 6.0 / 15;
  const std::pair<int, double> expected[] = {
      {700, dot}, {kRest, dot}, {700, dash}, {kRest, dot}, {kRest, pause}};
  // The loop indexes expected by the recorded tones, so a wrong count has to stop the test here.
  ASSERT_EQ(tones().size(), std::size(expected));
  for (size_t i = 0; i < tones().size(); ++i) {
    EXPECT_EQ(tones()[i].frequency, expected[i].first) << i;
    EXPECT_NEAR(length(tones()[i]), expected[i].second, 1e-6) << i;
  }
  EXPECT_EQ(tones().front().start, 0.0);
  EXPECT_TRUE(backToBack());
  EXPECT_NEAR(tones().back().end, 0.72727, 1e-5);  // 13.236 ticks
  // The sender returns when its last step is next: a sixteenth of a tick before it starts.
  EXPECT_NEAR(platform.now(), tones().back().start - 1 / (16 * 18.2), 1e-9);
}

TEST_F(CodeSenderTest, DurationsFollowTheElementAndPauseRates) {
  struct Case {
    int element, pause;
    double dotMs, charPauseMs, wordPauseMs;
  };
  // The two pauses are five and seven dots at the pause rate: at 15 wpm a dot is 80 ms, which
  // gives 400 and 560 ms. The last two rows use different rates to show that the element rate does
  // not affect them.
  const Case cases[] = {
      {5, 5, 240, 1200, 1680}, {15, 15, 80, 400, 560},      {22, 22, 54.5454, 272.727, 381.818},
      {100, 100, 12, 60, 84},  {22, 15, 54.5454, 400, 560}, {100, 5, 12, 1200, 1680},
  };
  for (const auto& c : cases) {
    // Empties the recording so that the indexes 0 to 3 below refer to this case.
    platform.tones.segments.clear();
    program.setup().elementRate = c.element;
    program.setup().pauseRate = c.pause;
    program.SETTIMING();
    send('T');
    send(' ');
    ASSERT_EQ(tones().size(), 4u);
    EXPECT_NEAR(length(tones()[0]) * 1000, 3 * c.dotMs, 3e-3) << c.element;  // the dash
    EXPECT_NEAR(length(tones()[1]) * 1000, c.dotMs, 1e-3) << c.element;
    EXPECT_NEAR(length(tones()[2]) * 1000, c.charPauseMs, 1e-3) << c.pause;
    EXPECT_NEAR(length(tones()[3]) * 1000, c.wordPauseMs, 1e-3) << c.pause;  // the blank: no tone
    EXPECT_EQ(tones()[3].frequency, kRest);
    EXPECT_TRUE(backToBack());
  }
}

TEST_F(CodeSenderTest, SendsEachPatternElementByElement) {
  // A frequency other than the default shows that the tone is taken from the setup.
  program.setup().toneFrequency = 1234;
  program.SETTIMING();
  for (char ch : std::string("-=?,E5 0")) send(ch);
  EXPECT_EQ(sounded(), "-=?,E5 0");
  size_t marks = 0;
  for (const auto& s : tones()) {
    EXPECT_TRUE(s.frequency == 1234 || s.frequency == kRest);
    if (s.frequency == 1234) ++marks;
  }
  // One term for each character that has marks, in the order sent; the blank before the 0 adds
  // none.
  EXPECT_EQ(marks, 6u + 5 + 6 + 6 + 1 + 5 + 5);
  EXPECT_TRUE(backToBack());
}

}  // namespace
