// The frame of a practice run, the score line and the end lines.
#include "practice/run_fixture.h"

using testing_support::rowWith;

namespace practice {

// The counts of answers as a run would have left them, without playing thousands of answers.
struct RunStateForTests {
  // Hands out a reference, not a copy, so counts a test assigns here are the ones UPDATESCORE
  // reads next.
  static RunState& of(PracticeProgram& program) { return program.run_; }
};

}  // namespace practice

namespace {

using practice::RunStateForTests;

class PracticeScreenTest : public RunFixture {};

TEST_F(PracticeScreenTest, HeaderNamesTheSourceTheOutputAndTheRates) {
  struct Case {
    const char* source;
    int column;
    const char* text;
  };
  // Column 1 with empty text marks the source for which row 2 must stay blank; the check on row 2
  // tests for that column.
  const Case cases[] = {
      {"FILE", 19, "Characters are being read from QSO-1.TXT"},
      {"GROUP", 7, "Characters are being generated at random from the selected group(s)."},
      {"KEYBOARD", 30, "Type a character."},
      {"RANDOM", 8, "Characters are being generated at random from the entire library."},
      {"AGAIN", 1, ""},
  };
  // The FILE case opens this file as number 1, so it has to exist; its content is irrelevant
  // because the header alone sends nothing.
  writeFile("QSO-1.TXT", "");
  for (const auto& c : cases) {
    // No run follows the header to close its files: without this, number 1 would still be open
    // from FILE when GROUP expects it closed. Clearing the screen likewise keeps RANDOM's row 2
    // from showing up under AGAIN, which writes none.
    machine.files().closeAll();
    machine.clearScreen();
    program.setup().characterSource = practice::SourceWord::fromText(c.source);
    program.PRACTICEHEADER();
    EXPECT_EQ(row(2), c.column == 1 ? "" : rowWith(c.column, c.text)) << c.source;
    EXPECT_EQ(row(3), "") << c.source;
    EXPECT_EQ(row(5), rowWith(10, "Element rate:  22 wpm   Pause rate:  15 wpm   Pitch:  700 Hz"));
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(24), rowWith(30, "Press Esc to exit."));
    EXPECT_EQ(machine.files().isOpen(1), std::string(c.source) == "FILE");
    EXPECT_FALSE(machine.files().isOpen(2));
  }
}

TEST_F(PracticeScreenTest, FileOutputAndKeyboardResponseAddTheirLines) {
  writeFile("DITDAH1.TXT", "old text");
  program.setup().fileOutput = practice::YesNo::Yes;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  // The rates are printed without padding, so a three-digit 100 pushes the rest of the line right
  // and a one-digit 5 pulls it left.
  program.setup().elementRate = 100;
  program.setup().pauseRate = 5;
  program.setup().toneFrequency = 4000;
  program.PRACTICEHEADER();
  EXPECT_EQ(row(3), rowWith(19, "Characters are being sent to   DITDAH1.TXT"));
  EXPECT_EQ(row(5), rowWith(10, "Element rate:  100 wpm   Pause rate:  5 wpm   Pitch:  4000 Hz"));
  EXPECT_EQ(row(23), rowWith(20, "Press Tab to hear the character again."));
  EXPECT_TRUE(machine.files().isOpen(2));
  EXPECT_EQ(readFile("DITDAH1.TXT"), "");  // emptied as the run starts
}

TEST_F(PracticeScreenTest, ScoreLineCountsAndRoundsTheAccuracy) {
  struct Case {
    std::int32_t hits, misses;
    const char* line;
  };
  // 13 of 16 is exactly 81.25 and must show as 81.3, so a half rounds up rather than to the even
  // digit. The total is right-aligned, which keeps the accuracy in place from 1 up to 50000.
  const Case cases[] = {
      {1, 0, "Total characters so far:     1     Accuracy: 100.0"},
      {0, 1, "Total characters so far:     1     Accuracy:   0.0"},
      {1, 1, "Total characters so far:     2     Accuracy:  50.0"},
      {2, 1, "Total characters so far:     3     Accuracy:  66.7"},
      {7, 1, "Total characters so far:     8     Accuracy:  87.5"},
      {13, 3, "Total characters so far:    16     Accuracy:  81.3"},
      // Counters wider than 16 bits: a long run never wraps the score.
      {40000, 10000, "Total characters so far: 50000     Accuracy:  80.0"},
  };
  for (const auto& c : cases) {
    // Row 7 lies above this window, so UPDATESCORE has to write outside it and then put back both
    // the window and the cursor, here parked at 12, 33 to make a lost position show.
    machine.setWindow(9, 21);
    machine.moveCursor(12, 33);
    RunStateForTests::of(program).hits = c.hits;
    RunStateForTests::of(program).misses = c.misses;
    program.UPDATESCORE();
    EXPECT_EQ(row(7), rowWith(10, c.line)) << c.hits << "/" << c.misses;
    // The test sets hits and misses only; the sum is UPDATESCORE's work.
    EXPECT_EQ(program.runState().responses, c.hits + c.misses);
    EXPECT_EQ(machine.screen().windowTop(), 9);
    EXPECT_EQ(machine.screen().windowBottom(), 22);  // the window takes in row 22
    EXPECT_EQ(machine.cursorRow(), 12);
    EXPECT_EQ(machine.cursorColumn(), 33);
  }
}

TEST_F(PracticeScreenTest, ScoreUpdateAfterAFullRowKeepsTheWrap) {
  machine.setWindow(9, 21);
  machine.moveCursor(9, 1);
  // Filling all 80 columns leaves the line break pending until the next character. A score update
  // that lost this state would let the T land somewhere other than the start of row 10.
  machine.print(std::string(80, 'E'));
  RunStateForTests::of(program).hits = 1;
  program.UPDATESCORE();
  machine.print("T");
  EXPECT_EQ(row(9), std::string(80, 'E'));
  EXPECT_EQ(row(10), "T");
}

TEST_F(PracticeScreenTest, EndLinesEraseTheTabLineAndCoverTheEscLine) {
  // Makes the header write the Tab line in row 23, so that there is something to erase.
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.PRACTICEHEADER();
  machine.setWindow(9, 21);
  program.ENDLINES();
  EXPECT_EQ(row(23), "");
  // The 44 characters from column 20 reach column 63 and so overwrite all of "Press Esc to exit.",
  // which spans columns 30 to 47.
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_EQ(machine.screen().windowBottom(), 25);
  EXPECT_EQ(machine.cursorRow(), 25);
}

}  // namespace
