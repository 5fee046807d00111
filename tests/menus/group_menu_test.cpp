// The groups menu: selecting groups, typing custom groups, and the practice characters built
// when it is left.
#include "menu_fixture.h"

namespace {

using practice::PracticeProgram;
using practice::Setup;
using testing_support::rowWith;

// Group 1 is the only group selected by default, so clearing it starts a case with nothing
// selected. `practiceChars` still holds that group's characters until the menu rebuilds it.
void noGroups(Setup& s) { s.groupSelected[1] = practice::YesNo::No; }

// Each row gives a name, the menu, an edit to the default setup, the keys, and the changes
// expected on top of the edited setup. A field that the last function does not mention must stay
// as it was. The keys contain no Esc, though the expected values are those after the menu is left.
const KeyCase kCases[] = {
    // The rebuild on leaving: groups 1 to 6, then custom 1 to 3, whatever the order of keys.
    {"DefaultsStayGroupOne", &PracticeProgram::GROUPMENU, noEdit, "",
     [](Setup& s) { s.characterSource = practice::Source::Group; }},
    {"NothingSelectedFallsBackToRandom", &PracticeProgram::GROUPMENU, noEdit, "1",
     [](Setup& s) {
       // Key 1 switches off the only selected group. The character source is not mentioned because
       // it is Random already.
       s.groupSelected[1] = practice::YesNo::No;
       s.practiceChars = "";
     }},
    {"GroupOrderNotKeyOrder", &PracticeProgram::GROUPMENU, noGroups, "31",
     [](Setup& s) {
       // With no group selected at the start, both keys switch a group on. Group 3 is pressed
       // first, yet EISH5- of group 1 comes before ARWLJ1P of group 3.
       s.groupSelected[1] = s.groupSelected[3] = practice::YesNo::Yes;
       s.characterSource = practice::Source::Group;
       s.practiceChars = "EISH5-ARWLJ1P";
     }},
    {"AllSixFixedGroups", &PracticeProgram::GROUPMENU, noEdit, "65432",
     [](Setup& s) {
       // Group 1 is on from the start, so it is neither pressed nor set here; a press of 1 would
       // switch it off.
       for (size_t g = 2; g <= 6; ++g) s.groupSelected[g] = practice::YesNo::Yes;
       s.characterSource = practice::Source::Group;
       s.practiceChars = "EISH5-TMO0,/ARWLJ1PUF2V34?.NDB689XGQZ7KCY";
     }},
    {"CustomGroupsFollowTheFixedOnes", &PracticeProgram::GROUPMENU, noEdit, "8\r7\r2",
     [](Setup& s) {
       // The Enter after 8 and after 7 is an empty line, which keeps the characters those groups
       // hold: the digits in custom 2 and the alphabet in custom 1.
       s.groupSelected[2] = s.customSelected[1] = s.customSelected[2] = practice::YesNo::Yes;
       s.characterSource = practice::Source::Group;
       s.practiceChars = "EISH5-TMO0,/ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
     }},
    {"SharedCharactersAreKept", &PracticeProgram::GROUPMENU, noEdit, "9ee\r",
     [](Setup& s) {
       // E is in group 1 already and typed twice here, so it ends up in the practice characters
       // three times. Duplicates are not removed.
       s.customSelected[3] = practice::YesNo::Yes;
       s.customChars[3] = "EE";
       s.characterSource = practice::Source::Group;
       s.practiceChars = "EISH5-EE";
     }},
    {"AnEmptySelectedCustomGroupAddsNothing", &PracticeProgram::GROUPMENU, noGroups, "9\r",
     [](Setup& s) {
       // Custom 3 holds nothing by default and Enter keeps it so. The group stays selected, but
       // with no characters to practise the source remains Random, as when no group is selected.
       s.customSelected[3] = practice::YesNo::Yes;
       s.practiceChars = "";
     }},
    {"AGroupWordOtherThanYesIsOff", &PracticeProgram::GROUPMENU,
     [](Setup& s) { s.groupSelected[1] = practice::YesNoWord::fromText("yes"); }, "",
     [](Setup& s) { s.practiceChars = ""; }},
    {"ToggledGroupIsOffAgain", &PracticeProgram::GROUPMENU, noEdit, "44",
     [](Setup& s) { s.characterSource = practice::Source::Group; }},

    // Selecting a custom group asks for its characters; deselecting only deselects.
    {"DeselectingACustomGroupAsksNothing", &PracticeProgram::GROUPMENU,
     [](Setup& s) { s.customSelected[2] = practice::YesNo::Yes; }, "8",
     [](Setup& s) {
       // No line follows the 8 in the keys, and the characters of custom 2 stay as they were.
       s.customSelected[2] = practice::YesNo::No;
       s.characterSource = practice::Source::Group;
     }},
    {"RetypingASelectedGroupTakesTwoPresses", &PracticeProgram::GROUPMENU,
     [](Setup& s) { s.customSelected[2] = practice::YesNo::Yes; }, "88xyz\r",
     [](Setup& s) {
       // The first 8 switches the group off without a question; the second switches it on again
       // and asks for the line, which is stored in upper case.
       s.customChars[2] = "XYZ";
       s.characterSource = practice::Source::Group;
       s.practiceChars = "EISH5-XYZ";
     }},
};

// GoogleTest builds a new fixture for each case, so no case sees the setup left by another.
class GroupKeys : public MenuFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GroupKeys, ChangeExactlyWhatTheyShould) { expectKeyCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Groups, GroupKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                           // The case name becomes part of the test name, so names in the table
                           // must be unique and free of blanks and punctuation.
                           return std::string(param.param.name);
                         });

// What a typed line makes of custom group 1 (which holds A to Z before).
TEST_F(MenuFixture, CustomGroupEntryTakesTwoToThirtyCharactersAsTyped) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    const char* what;
    std::string typed;  // lines, each ended by Enter; the entry must end after the last
    std::string stored;
  };
  // A refused line is followed by another that ends the entry. After 31 characters the second
  // Enter is an empty line, so the alphabet is kept; a line cut to 30 would have stored W's
  // instead.
  const Case cases[] = {
      {"empty keeps the old characters", "\r", alphabet},
      {"two are taken", "ab\r", "AB"},
      {"thirty are taken", std::string(30, 'q') + "\r", std::string(30, 'Q')},
      {"one is asked again", "a\rxy\r", "XY"},
      {"thirty-one are asked again", std::string(31, 'w') + "\r\r", alphabet},
      {"blanks and commas are kept", " a, b \r", " A, B "},
      {"a-z only are upper-cased", "mix3d Case-?\r", "MIX3D CASE-?"},
      {"a double quote becomes an apostrophe", "\"q\"\r", "'Q'"},
      {"two blanks are two characters", "  \r", "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Custom 1 must be unselected before each case: left on by the previous one, it would be
    // switched off by the 7 and no line would be asked for.
    program.SETDEFAULTS();
    // The 7 opens the entry, and the Esc leaves the menu, which is when `practiceChars` is
    // rebuilt.
    ASSERT_TRUE(runMenu(&PracticeProgram::GROUPMENU, "7" + c.typed + "\x1b"));
    EXPECT_EQ(platform.keysLeft(), 0u);
    EXPECT_EQ(program.setup().customChars[1], c.stored);
    EXPECT_EQ(program.setup().customSelected[1], practice::YesNo::Yes);
    EXPECT_EQ(program.setup().practiceChars, "EISH5-" + c.stored);
  }
}

TEST_F(MenuFixture, CustomGroupEntryScreenIsDrawnAfreshForEachTry) {
  // One character is too few, so this leaves the program waiting in the second try.
  ASSERT_FALSE(runMenu(&PracticeProgram::GROUPMENU, "7a\r"));
  const std::vector<ExpectedText> entry = {
      {4, 15, "Custom1 currently contains ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {6, 15, "Note: enter 2 to 30 characters."},
      {8, 15, "Enter the new characters for this practice group."},
  };
  expectScreen(entry);
  EXPECT_EQ(machine.cursorRow(), 10);
  // Column 15 is where the entry starts, so the refused "a" has left no trace on the line.
  EXPECT_EQ(machine.cursorColumn(), 15);
  EXPECT_TRUE(screen().cursorVisible());
  // The group's number is in the heading.
  ASSERT_FALSE(runMenu(&PracticeProgram::GROUPMENU, "9"));
  // Custom 3 is empty, so nothing follows the heading's last word.
  EXPECT_EQ(row(4), rowWith(15, "Custom3 currently contains"));
}

TEST_F(MenuFixture, SelectedGroupsShowTheirCharacters) {
  // Selecting the group directly, without the key, skips the entry, so it is on while still empty.
  program.setup().customSelected[3] = practice::YesNo::Yes;
  ASSERT_FALSE(runMenu(&PracticeProgram::GROUPMENU,
                       "16"
                       "8ab\r"));
  // Group 1 has been switched off by the 1, and its characters are no longer shown.
  EXPECT_EQ(row(8), rowWith(22, "(1) Group 1:   NO"));
  EXPECT_EQ(row(13), rowWith(22, "(6) Group 6:   YES   GQZ7KCY"));
  EXPECT_EQ(row(15), rowWith(22, "(8) Custom 2:  YES   AB"));
  // `row` would drop the blanks. The text takes 21 columns from column 22 and the 38 blanks reach
  // column 80, so the rest of the row must be empty.
  EXPECT_EQ(at(16, 22), "(9) Custom 3:  YES   " + std::string(38, ' '));
}

}  // namespace
