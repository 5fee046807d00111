// The menus that step numbers: rates, tone frequency, session limits and repeats. Each case is
// keys from a prepared setup and the one change they must make; values a loaded setup file
// may hold outside the menus' ranges are included.
#include "menu_fixture.h"

namespace {

using practice::PracticeProgram;
using practice::Setup;

// A step looks at the value before it or at the value it would give, depending on the menu. Tone
// looks at the result: from 3950, +100 would give 4050 and is refused, while +10 gives 3960.
// Characters look at the value before the step: 138 steps of 72 give 9936, still below 10000, so
// one more gives 10008 and the next is refused. Downwards, 100 goes to 28 and then to -44, where
// it stops. Only the limit in the direction of the step counts, so a tone of 5000 may go down to
// 4999.
const KeyCase kCases[] = {
    // Rates: 5 to 100 each, independent of each other.
    {"ElementUpDown", &PracticeProgram::RATESMENU, noEdit, "1121", [](Setup& s) { s.elementRate = 24; }},
    {"PauseUpDown", &PracticeProgram::RATESMENU, noEdit, "3343", [](Setup& s) { s.pauseRate = 17; }},
    {"PauseMayPassElement", &PracticeProgram::RATESMENU, noEdit, std::string(15, '3'),
     [](Setup& s) { s.pauseRate = 30; }},
    {"RatesStopAt100", &PracticeProgram::RATESMENU, [](Setup& s) { s.elementRate = s.pauseRate = 99; },
     "1133", [](Setup& s) { s.elementRate = s.pauseRate = 100; }},
    {"RatesStopAt5", &PracticeProgram::RATESMENU, [](Setup& s) { s.elementRate = s.pauseRate = 6; }, "2244",
     [](Setup& s) { s.elementRate = s.pauseRate = 5; }},
    {"LoadedRatesOutsideTheRange", &PracticeProgram::RATESMENU,
     [](Setup& s) {
       // Both rates start outside 5 to 100. Key 1 is refused at 200, and key 2 gives 199 and does
       // not jump to 100. The pause rate of 2 is already below its lower limit, so both presses of
       // 4 are refused and it is neither lowered nor raised to 5.
       s.elementRate = 200;
       s.pauseRate = 2;
     },
     "1244", [](Setup& s) { s.elementRate = 199; }},

    // Tone: a step is taken only when it stays within 50 to 4000 Hz; nothing is clamped.
    {"ToneEachStep", &PracticeProgram::TONEMENU, noEdit, "11223", [](Setup& s) { s.toneFrequency = 921; }},
    {"ToneDownSteps", &PracticeProgram::TONEMENU, noEdit, "4556", [](Setup& s) { s.toneFrequency = 579; }},
    {"At3950OnlyTheSmallStepsGoUp", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 3950; },
     "12", [](Setup& s) { s.toneFrequency = 3960; }},
    {"At4000NothingGoesUp", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 4000; }, "123",
     noEdit},
    {"At50NothingGoesDown", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 50; }, "456",
     noEdit},
    {"At149TheBigStepDownIsRefused", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 149; },
     "65", [](Setup& s) { s.toneFrequency = 139; }},
    {"At59TheTenStepDownIsRefused", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 59; }, "54",
     [](Setup& s) { s.toneFrequency = 58; }},
    {"LoadedToneAbove4000", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 5000; }, "1234",
     [](Setup& s) { s.toneFrequency = 4999; }},
    {"LoadedToneBelow50", &PracticeProgram::TONEMENU, [](Setup& s) { s.toneFrequency = 20; }, "4561",
     [](Setup& s) { s.toneFrequency = 120; }},

    // Session length: minutes 0 to 1000; characters in steps of 72, raised while below 10000.
    {"MinutesUpDown", &PracticeProgram::LIMITSMENU, noEdit, "1112", [](Setup& s) { s.minuteLimit = 2; }},
    {"NothingBelowZero", &PracticeProgram::LIMITSMENU, noEdit, "24", noEdit},
    {"MinutesStopAt1000", &PracticeProgram::LIMITSMENU, [](Setup& s) { s.minuteLimit = 999; }, "11",
     [](Setup& s) { s.minuteLimit = 1000; }},
    {"138StepsGive9936", &PracticeProgram::LIMITSMENU, noEdit, std::string(138, '3'),
     [](Setup& s) { s.characterLimit = 9936; }},
    {"139StepsGive10008", &PracticeProgram::LIMITSMENU, noEdit, std::string(139, '3'),
     [](Setup& s) { s.characterLimit = 10008; }},
    {"NoStepAbove10008", &PracticeProgram::LIMITSMENU, noEdit, std::string(145, '3'),
     [](Setup& s) { s.characterLimit = 10008; }},
    {"CharactersDown", &PracticeProgram::LIMITSMENU, [](Setup& s) { s.characterLimit = 144; }, "4",
     [](Setup& s) { s.characterLimit = 72; }},
    {"LoadedCharactersOffTheStep", &PracticeProgram::LIMITSMENU, [](Setup& s) { s.characterLimit = 100; },
     "444", [](Setup& s) { s.characterLimit = -44; }},
    {"LoadedNegativeCharactersGoUp", &PracticeProgram::LIMITSMENU, [](Setup& s) { s.characterLimit = -44; },
     "3", [](Setup& s) { s.characterLimit = 28; }},
    {"LoadedCharactersJustBelowTheCeiling", &PracticeProgram::LIMITSMENU,
     [](Setup& s) { s.characterLimit = 9999; }, "33", [](Setup& s) { s.characterLimit = 10071; }},
    {"LoadedMinutesAbove1000", &PracticeProgram::LIMITSMENU, [](Setup& s) { s.minuteLimit = 5000; }, "12",
     [](Setup& s) { s.minuteLimit = 4999; }},

    // Repeats of a missed character: 0 to 20.
    {"RepeatUpDown", &PracticeProgram::RESPONSEMENU, noEdit, "112", [](Setup& s) { s.repeatMissed = 5; }},
    {"RepeatStopsAt20", &PracticeProgram::RESPONSEMENU, [](Setup& s) { s.repeatMissed = 19; }, "111",
     [](Setup& s) { s.repeatMissed = 20; }},
    {"RepeatStopsAt0", &PracticeProgram::RESPONSEMENU, [](Setup& s) { s.repeatMissed = 1; }, "222",
     [](Setup& s) { s.repeatMissed = 0; }},
};

// Keeps the number cases in a suite of their own, apart from other tables that use KeyCase.
class ValueMenuKeys : public MenuFixture, public ::testing::WithParamInterface<KeyCase> {};

// The result edit names only the fields that change, and every other field has to stay as
// prepared.
TEST_P(ValueMenuKeys, ChangeExactlyWhatTheyShould) { expectKeyCase(GetParam()); }

// Case names may begin with a digit, as 138StepsGive9936 does, because they come after the suite
// name and a slash. They must still be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, ValueMenuKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                           return std::string(param.param.name);
                         });

// The values on screen after stepping, with print number's blanks on each side.
class SteppedValuesOnScreen : public MenuFixture {};

// The cases above check the stored setup. This one checks that the menu is redrawn with the new
// number after the keys, including values with more digits than the default.
TEST_F(SteppedValuesOnScreen, ShowTheNewValues) {
  struct Case {
    Menu menu;
    std::string keys;
    int row;
    int column;
    std::string text;
  };
  // From the defaults, eight 3s take the pause rate from 15 to 23, and six 6s take the tone from
  // 700 to 100 Hz. In the third case the final 1 raises the minutes and must leave the 10008 on
  // row 7 alone. Twenty 1s reach 20 repeats from 4 after sixteen presses, and the last four do
  // nothing.
  const Case cases[] = {
      {&PracticeProgram::RATESMENU, std::string(8, '3'), 13, 19,
       "Current intercharacter pause rate:  23  wpm"},
      {&PracticeProgram::TONEMENU, "666666", 6, 22, "Current frequency of tone:  100  Hz"},
      {&PracticeProgram::LIMITSMENU, std::string(139, '3') + "1", 7, 30, "In characters:  10008"},
      {&PracticeProgram::LIMITSMENU, "1", 6, 30, "In minutes:     1"},
      {&PracticeProgram::RESPONSEMENU, std::string(20, '1'), 12, 26, "Repeat missed characters:  20  times"},
  };
  for (const auto& c : cases) {
    // Each case counts its steps from the defaults, so what the previous case changed has to be
    // undone.
    program.SETDEFAULTS();
    // The keys contain no Esc, so the menu is still open when they run out and its last redraw can
    // be read.
    ASSERT_FALSE(runMenu(c.menu, c.keys));
    EXPECT_EQ(row(c.row), testing_support::rowWith(c.column, c.text));
  }
}

}  // namespace
