// Keyboard response mode and the sources and outputs: the mode's rules, the source cycle, the
// speaker and display switches, and what the sources menu shows.
#include "menu_fixture.h"

namespace {

using practice::PracticeProgram;
using practice::Setup;

// Puts the setup in a state the mode leaves alone: the default source is RANDOM and the default
// speaker is on, so only the display has to move from ALL to MISSED. The fields are written
// directly, not through the menu, so no rule of the mode runs here.
void modeOn(Setup& s) {
  s.keyboardResponse = practice::YesNo::Yes;
  s.videoDisplay = practice::Display::Missed;
}

// Each row gives a name, a menu, a preparation, the keys and the expected change. The change is
// applied to a copy of the prepared setup, so it lists differences from that state and not from
// the defaults; noEdit in last place means the keys must leave everything as it was. An Esc is
// added behind the keys, so a row that opens a sub-screen has to close it with a key of its own.
const KeyCase kCases[] = {
    // Switching the mode on brings source, speaker and display into line in one key.
    {"ModeOnFixesAllThree", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) {
       // Both values clash with the mode, and the display is still at its default ALL, which makes
       // three corrections for one K.
       s.characterSource = practice::Source::Keyboard;
       s.speakerOutput = practice::YesNo::No;
     },
     "K",
     [](Setup& s) {
       // The whole setup is compared, so each corrected field has to be named beside the mode
       // itself.
       s.keyboardResponse = practice::YesNo::Yes;
       s.characterSource = practice::Source::Random;
       s.speakerOutput = practice::YesNo::Yes;
       s.videoDisplay = practice::Display::Missed;
     }},
    {"ModeOnKeepsWhatAlreadyFits", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) {
       // FILE and NO are both allowed in the mode and the speaker is on by default, so nothing but
       // the mode itself may change.
       s.characterSource = practice::Source::File;
       s.videoDisplay = practice::Display::No;
     },
     "k", [](Setup& s) { s.keyboardResponse = practice::YesNo::Yes; }},
    {"ModeOffChangesOnlyTheMode", &PracticeProgram::RESPONSEMENU, modeOn, "K",
     [](Setup& s) { s.keyboardResponse = practice::YesNo::No; }},

    // The source cycle: KEYBOARD, RANDOM, (groups), (input file), FILE back to KEYBOARD, or
    // to RANDOM while the mode is on.
    {"CycleKeyboardToRandom", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) { s.characterSource = practice::Source::Keyboard; }, "C",
     [](Setup& s) { s.characterSource = practice::Source::Random; }},
    {"CycleFileToKeyboard", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) { s.characterSource = practice::Source::File; }, "C",
     [](Setup& s) { s.characterSource = practice::Source::Keyboard; }},
    {"CycleFileToRandomInTheMode", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) {
       // Outside the mode FILE is followed by KEYBOARD, as the case before shows; in the mode that
       // step is skipped and the cycle lands on RANDOM.
       modeOn(s);
       s.characterSource = practice::Source::File;
     },
     "C", [](Setup& s) { s.characterSource = practice::Source::Random; }},
    {"CycleRandomOpensTheGroups", &PracticeProgram::RESPONSEMENU, noEdit, "C3\x1b",
     [](Setup& s) {
       // C leaves RANDOM and opens the groups screen, 3 selects group 3, the Esc in the keys
       // closes that screen and the added Esc closes the menu. Group 1 is selected by default, so
       // the practice characters are those of groups 1 and 3 together.
       s.characterSource = practice::Source::Group;
       s.groupSelected[3] = practice::YesNo::Yes;
       s.practiceChars = "EISH5-ARWLJ1P";
     }},
    {"CycleRandomWithNothingSelectedStaysRandom", &PracticeProgram::RESPONSEMENU, noEdit, "C1\x1b",
     [](Setup& s) {
       // Key 1 deselects group 1, the only one selected by default, which also empties the
       // practice characters. With no group left the source falls back to RANDOM, where it began,
       // so it is not listed as a change.
       s.groupSelected[1] = practice::YesNo::No;
       s.practiceChars = "";
     }},
    {"CycleGroupAsksForTheInputFile", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) { s.characterSource = practice::Source::Group; }, "C\r",
     [](Setup& s) { s.characterSource = practice::Source::File; }},
    {"CycleLeavesAnUnknownSource", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) { s.characterSource = practice::Source::Again; }, "CC", noEdit},

    // The speaker cannot be switched off in the mode; the display never reaches ALL in it.
    {"SpeakerOffAndOn", &PracticeProgram::RESPONSEMENU, noEdit, "S",
     [](Setup& s) { s.speakerOutput = practice::YesNo::No; }},
    {"SpeakerStaysOnInTheMode", &PracticeProgram::RESPONSEMENU, modeOn, "SSS", noEdit},
    {"SpeakerOfAnyOtherWordGoesOn", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.speakerOutput = practice::YesNoWord::fromText("yes"); }, "S",
     [](Setup& s) { s.speakerOutput = practice::YesNo::Yes; }},
    {"DisplayNoToMissed", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.videoDisplay = practice::Display::No; }, "V",
     [](Setup& s) { s.videoDisplay = practice::Display::Missed; }},
    {"DisplayMissedToAll", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.videoDisplay = practice::Display::Missed; }, "V",
     [](Setup& s) { s.videoDisplay = practice::Display::All; }},
    {"DisplayRunsRound", &PracticeProgram::SOURCEMENU, noEdit, "VVV", noEdit},
    {"DisplayMissedToNoInTheMode", &PracticeProgram::RESPONSEMENU, modeOn, "V",
     [](Setup& s) { s.videoDisplay = practice::Display::No; }},
    {"DisplayAllLeftOverBecomesNoInTheMode", &PracticeProgram::RESPONSEMENU,
     [](Setup& s) { s.keyboardResponse = practice::YesNo::Yes; }, "VV",
     [](Setup& s) { s.videoDisplay = practice::Display::Missed; }},
    {"DisplayOfAnyOtherWordStays", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.videoDisplay = practice::DisplayWord::fromText("SOME"); }, "V", noEdit},

    // The sources menu's keys.
    {"KeyboardSource", &PracticeProgram::SOURCEMENU, noEdit, "K",
     [](Setup& s) { s.characterSource = practice::Source::Keyboard; }},
    {"NoKeyboardSourceInTheMode", &PracticeProgram::SOURCEMENU, modeOn, "K", noEdit},
    {"RandomSource", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.characterSource = practice::Source::Keyboard; }, "R",
     [](Setup& s) { s.characterSource = practice::Source::Random; }},
    {"GroupSource", &PracticeProgram::SOURCEMENU, noEdit, "G\r",
     [](Setup& s) { s.characterSource = practice::Source::Group; }},
    {"InputFileKeepingTheName", &PracticeProgram::SOURCEMENU, noEdit, "I\r",
     [](Setup& s) { s.characterSource = practice::Source::File; }},
    {"InputFileNamed", &PracticeProgram::SOURCEMENU, noEdit, "Iqso-7.txt\r",
     [](Setup& s) {
       // The name is typed in small letters and stored in capitals. The Enter ends the name screen
       // only; the added Esc then leaves the menu. An Enter with nothing typed, as in the case
       // before, keeps the old name.
       s.characterSource = practice::Source::File;
       s.inputFileName = "QSO-7.TXT";
     }},
    {"PrinterOnOff", &PracticeProgram::SOURCEMENU, noEdit, "PPP",
     [](Setup& s) { s.printerOutput = practice::YesNo::Yes; }},
    {"PrinterOfAnyOtherWordGoesOn", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.printerOutput = practice::YesNoWord::fromText("MAYBE"); }, "P",
     [](Setup& s) { s.printerOutput = practice::YesNo::Yes; }},
    {"OutputFileOffWithoutAScreen", &PracticeProgram::SOURCEMENU,
     [](Setup& s) { s.fileOutput = practice::YesNo::Yes; }, "O",
     [](Setup& s) { s.fileOutput = practice::YesNo::No; }},
    {"OutputFileOnAndNamed", &PracticeProgram::SOURCEMENU, noEdit, "Ocopy.txt\r",
     [](Setup& s) {
       // Switching the file on asks for a name, so this row needs text and an Enter. Switching it
       // off, as above, asks nothing and needs only the O.
       s.fileOutput = practice::YesNo::Yes;
       s.outputFileName = "COPY.TXT";
     }},
};

// Every row runs as a test with a fixture of its own, so SetUp restores the defaults first and no
// row sees the changes of another.
class SourceAndResponseKeys : public MenuFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SourceAndResponseKeys, ChangeExactlyWhatTheyShould) { expectKeyCase(GetParam()); }

// The row's name becomes the end of the test's name. GoogleTest requires these to be unique and
// free of spaces and punctuation, so a new row needs a new, plain name.
INSTANTIATE_TEST_SUITE_P(Rules, SourceAndResponseKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                           return std::string(param.param.name);
                         });

// The lines of the sources menu that depend on the setup.
TEST_F(MenuFixture, SourcesMenuShowsTheSetupAsItIs) {
  using testing_support::rowWith;
  // A case lists only the rows it alters; a row it leaves out is expected to look as it does with
  // the default setup.
  struct Case {
    const char* what;
    SetupEdit prepare;
    std::vector<ExpectedText> rows;  // rows 5 to 24 that differ from the defaults
  };
  // The words are compared exactly: "random" in small letters is not RANDOM, so all four sources
  // show NO, and "yes" is not YES, so the mode's warning stays away.
  const Case cases[] = {
      {"file source and outputs on",
       [](practice::Setup& s) {
         // One source at a time shows YES, so choosing the file also turns the random row to NO
         // although nothing else touches it.
         s.characterSource = practice::Source::File;
         s.inputFileName = "MY.TXT";
         s.printerOutput = practice::YesNo::Yes;
         s.fileOutput = practice::YesNo::Yes;
         s.outputFileName = "OUT.TXT";
         s.videoDisplay = practice::Display::Missed;
       },
       {{7, 22, "(R) Random characters: NO"},
        {8, 22, "(I) Input text file:   YES  from MY.TXT"},
        {13, 22, "(P) Printer:           YES  to   LPT1"},
        {15, 22, "(O) Output text file:  YES  to   OUT.TXT"},
        {16, 22, "(V) Video screen:      MISSED  characters"}}},
      {"keyboard response mode warns",
       [](practice::Setup& s) {
         // The menu's own keys would not switch the speaker off in this mode. Set directly, the
         // combination shows that opening the menu displays the stored values without correcting
         // them.
         s.keyboardResponse = practice::YesNo::Yes;
         s.characterSource = practice::Source::Group;
         s.speakerOutput = practice::YesNo::No;
       },
       {{6, 22, "(G) Practice group:    YES"},
        {7, 22, "(R) Random characters: NO"},
        {14, 22, "(S) Speaker:           NO"},
        {22, 20, ">> Keyboard response mode is ENABLED. <<"},
        {24, 10, "To disable it, go to the 'Keyboard response parameter' section."}}},
      {"an unknown source shows no source",
       [](practice::Setup& s) { s.characterSource = practice::SourceWord::fromText("random"); },
       {{7, 22, "(R) Random characters: NO"}}},
      {"a mode word other than YES is off",
       [](practice::Setup& s) { s.keyboardResponse = practice::YesNoWord::fromText("yes"); },
       {}},
  };
  // All cases use the same program, so the defaults have to be set again before each preparation,
  // or the file names and outputs of one case would show up in the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    program.SETDEFAULTS();
    c.prepare(program.setup());
    // No Esc is typed: the script runs out while the menu waits, which leaves its screen on the
    // grid to be read.
    ASSERT_FALSE(runMenu(&PracticeProgram::SOURCEMENU));
    // With 26 entries the screen's rows 1 to 25 serve as indexes directly and entry 0 is unused.
    // Entries not filled in stay empty, so rows 21 to 25 must be blank unless the case names them.
    std::vector<std::string> expected(26);
    expected[5] = rowWith(22, "(K) Keyboard:          NO");
    expected[6] = rowWith(22, "(G) Practice group:    NO");
    expected[7] = rowWith(22, "(R) Random characters: YES");
    expected[8] = rowWith(22, "(I) Input text file:   NO");
    expected[13] = rowWith(22, "(P) Printer:           NO");
    expected[14] = rowWith(22, "(S) Speaker:           YES");
    expected[15] = rowWith(22, "(O) Output text file:  NO");
    expected[16] = rowWith(22, "(V) Video screen:      ALL  characters");
    // The case's text replaces the whole default row, not a part of it; {7, 22, ...} puts NO where
    // row 7 had YES.
    for (const auto& r : c.rows) expected[static_cast<size_t>(r.row)] = rowWith(r.column, r.text);
    // Only rows that depend on the setup, and the area of the warning, are compared; rows 9 to 12
    // and 17 to 20 are not looked at.
    for (int r : {5, 6, 7, 8, 13, 14, 15, 16, 21, 22, 23, 24, 25}) {
      EXPECT_EQ(row(r), expected[static_cast<size_t>(r)]) << "row " << r;
    }
  }
}

// K switches the mode on, which moves the display from ALL to MISSED but keeps GROUP, since the
// mode only rules out KEYBOARD.
TEST_F(MenuFixture, ResponseMenuShowsTheWordsAsStored) {
  program.setup().characterSource = practice::Source::Group;
  ASSERT_FALSE(runMenu(&PracticeProgram::RESPONSEMENU, "K"));
  EXPECT_EQ(row(6), testing_support::rowWith(22, "(K) Keyboard response mode:    YES"));
  EXPECT_EQ(row(8), testing_support::rowWith(22, "(C) Character source:          GROUP"));
  EXPECT_EQ(row(10), testing_support::rowWith(22, "(V) Video screen display:      MISSED  characters"));
}

// The four runs share one setup, so their order matters: each starts with the source and groups
// the one before left behind, except where the fields are set in between.
TEST_F(MenuFixture, SubScreensReturnToTheirMenuWhichShowsTheResult) {
  // G with every group deselected falls back to random characters.
  ASSERT_FALSE(runMenu(&PracticeProgram::SOURCEMENU, "G1\x1b"));
  EXPECT_EQ(row(6), testing_support::rowWith(22, "(G) Practice group:    NO"));
  EXPECT_EQ(row(7), testing_support::rowWith(22, "(R) Random characters: YES"));
  // I keeping the name shows it as the source, the other three off.
  ASSERT_FALSE(runMenu(&PracticeProgram::SOURCEMENU, "I\r"));
  EXPECT_EQ(row(7), testing_support::rowWith(22, "(R) Random characters: NO"));
  EXPECT_EQ(row(8), testing_support::rowWith(22, "(I) Input text file:   YES  from QSO-1.TXT"));
  // The keyboard response menu's source cycle: groups, then the name screen, each returning.
  program.setup().characterSource = practice::Source::Random;
  // The first run deselected group 1. Without selecting it again, C would find no group and the
  // source would stay RANDOM instead of becoming GROUP.
  program.setup().groupSelected[1] = practice::YesNo::Yes;
  ASSERT_FALSE(runMenu(&PracticeProgram::RESPONSEMENU, "C\r"));
  // The heading on row 4 shows that the menu itself was drawn again and that the script did not
  // run out on the sub-screen.
  EXPECT_EQ(row(4), testing_support::rowWith(22, "Keyboard response parameters:"));
  EXPECT_EQ(row(8), testing_support::rowWith(22, "(C) Character source:          GROUP"));
  // The same keys open a different screen this time: the source is now GROUP, so C asks for the
  // input file and Enter keeps its name.
  ASSERT_FALSE(runMenu(&PracticeProgram::RESPONSEMENU, "C\r"));
  EXPECT_EQ(row(4), testing_support::rowWith(22, "Keyboard response parameters:"));
  EXPECT_EQ(row(8), testing_support::rowWith(22, "(C) Character source:          FILE"));
}

}  // namespace
