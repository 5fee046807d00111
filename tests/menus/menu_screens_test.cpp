// Every settings menu as it first appears at the default setup, row by row.
#include "menu_fixture.h"

namespace {

// One menu and the screen it must show. The position of the prompt is held twice, once as an entry
// in texts and once in promptRow and promptColumn, so a moved prompt needs both changed: for
// Rates, {20, 26, "Enter your choice:"} goes with 20 and 26.
struct MenuScreenCase {
  const char* name;
  Menu menu;
  // Each entry is a row, the column where the text starts, and the text itself.
  std::vector<ExpectedText> texts;
  int promptRow;
  int promptColumn;
};

// The values in these rows are those of the default setup (22 and 15 wpm, 700 Hz, limits of 0, 4
// repeats, group 1 selected), so a changed default has to be changed here as well. Numbers carry
// two blanks on each side where a unit follows, as in "rate:  22  wpm", and the texts have to keep
// them.
const MenuScreenCase kScreens[] = {
    {"Rates",
     &practice::PracticeProgram::RATESMENU,
     {{4, 26, "Transmission rates:"},
      {7, 19, "Current element rate:  22  wpm"},
      {9, 22, "(1) Increase element rate"},
      {10, 22, "(2) Decrease element rate"},
      {13, 19, "Current intercharacter pause rate:  15  wpm"},
      {15, 22, "(3) Increase intercharacter pause rate"},
      {16, 22, "(4) Decrease intercharacter pause rate"},
      {18, 20, "(Esc) Exit this menu"},
      {20, 26, "Enter your choice:"}},
     20,
     26},
    {"Tone",
     &practice::PracticeProgram::TONEMENU,
     {{4, 26, "Tone frequency control"},
      {6, 22, "Current frequency of tone:  700  Hz"},
      {8, 22, "(1) Increase frequency by 100 Hz"},
      {9, 22, "(2) Increase frequency by  10 Hz"},
      {10, 22, "(3) Increase frequency by   1 Hz"},
      {11, 22, "(4) Decrease frequency by   1 Hz"},
      {12, 22, "(5) Decrease frequency by  10 Hz"},
      {13, 22, "(6) Decrease frequency by 100 Hz"},
      {15, 22, "(S) Sound the tone"},
      {17, 20, "(Esc) Exit this menu"},
      {19, 26, "Enter your choice:"}},
     19,
     26},
    {"Limits",
     &practice::PracticeProgram::LIMITSMENU,
     {{4, 18, "Current practice session length limits:"},
      {6, 30, "In minutes:     0"},
      {7, 30, "In characters:  0"},
      {9, 26, "(1) Increase minutes"},
      {10, 26, "(2) Decrease minutes"},
      {12, 26, "(3) Increase characters"},
      {13, 26, "(4) Decrease characters"},
      {15, 24, "(Esc) Exit this menu"},
      {17, 30, "Enter your choice:"},
      {19, 18, ">> To disable limits, set them to 0. <<"}},
     17,
     30},
    {"Response",
     &practice::PracticeProgram::RESPONSEMENU,
     {{4, 22, "Keyboard response parameters:"},
      {6, 22, "(K) Keyboard response mode:    NO"},
      {8, 22, "(C) Character source:          RANDOM"},
      {9, 22, "(S) Speaker:                   YES"},
      {10, 22, "(V) Video screen display:      ALL  characters"},
      {12, 26, "Repeat missed characters:  4  times"},
      {14, 28, "(1) Increase repeat"},
      {15, 28, "(2) Decrease repeat"},
      {17, 20, "(Esc) Exit this menu"},
      {19, 26, "Enter your choice:"}},
     19,
     26},
    {"Source",
     &practice::PracticeProgram::SOURCEMENU,
     {{3, 22, "Character sources (choose 1):"},
      {5, 22, "(K) Keyboard:          NO"},
      {6, 22, "(G) Practice group:    NO"},
      {7, 22, "(R) Random characters: YES"},
      {8, 22, "(I) Input text file:   NO"},
      {11, 22, "Character outputs (choose any):"},
      {13, 22, "(P) Printer:           NO"},
      {14, 22, "(S) Speaker:           YES"},
      {15, 22, "(O) Output text file:  NO"},
      {16, 22, "(V) Video screen:      ALL  characters"},
      {18, 20, "(Esc) Exit this menu"},
      {20, 26, "Enter your choice:"}},
     20,
     26},
    {"Groups",
     &practice::PracticeProgram::GROUPMENU,
     {{4, 22, "Character group selection and definition"},
      {6, 9, "Select the group(s) which contain the desired practice characters."},
      {8, 22, "(1) Group 1:   YES   EISH5-"},
      {9, 22, "(2) Group 2:   NO"},
      {10, 22, "(3) Group 3:   NO"},
      {11, 22, "(4) Group 4:   NO"},
      {12, 22, "(5) Group 5:   NO"},
      {13, 22, "(6) Group 6:   NO"},
      {14, 22, "(7) Custom 1:  NO"},
      {15, 22, "(8) Custom 2:  NO"},
      {16, 22, "(9) Custom 3:  NO"},
      {18, 20, "(Esc) Exit this menu"},
      {20, 26, "Enter your choice:"}},
     20,
     26},
    {"Colors",
     &practice::PracticeProgram::COLORMENU,
     {{4, 18, "Set the color of foreground and background:"},
      {6, 26, "(1) Increment foreground"},
      {7, 26, "(2) Decrement foreground"},
      {9, 26, "(3) Increment background"},
      {10, 26, "(4) Decrement background"},
      {12, 26, "(M) Monochrome mode"},
      {14, 24, "(Esc) Exit this menu"},
      {16, 30, "Enter your choice:"}},
     16,
     30},
};

class MenuScreenTest : public MenuFixture, public ::testing::WithParamInterface<MenuScreenCase> {};

// Each menu is opened over a screen that already holds other text, so a row the menu failed to
// clear or draw would differ from the expected list.
TEST_P(MenuScreenTest, DrawsItsRowsAndWaitsBehindThePrompt) {
  const auto& c = GetParam();
  // A stale screen and a text window of rows 1 to 24 must not show through.
  machine.print("left over");
  machine.setScreen();
  // No keys are scripted, so the menu draws once and then finds nothing to read. The false result
  // tells that it was still waiting and had not left by itself, which leaves its first screen in
  // place for the checks below.
  ASSERT_FALSE(runMenu(c.menu));
  expectScreen(c.texts);
  // The table gives the column where the prompt text starts, while the cursor has to stand behind
  // that text.
  expectCursorBehindPrompt(c.promptRow, c.promptColumn);
  // The last cell of row 25 lies outside the window of rows 1 to 24. A blank there in the default
  // colours, 10 on 0, shows that the clearing reached the whole screen and not just the window.
  EXPECT_EQ(screen().cell(25, 80), (console::Cell{' ', 10, 0}));
}

// The case names become part of the test names, and GoogleTest accepts only letters, digits and
// underscores there and wants each name once. A new row in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(AtTheDefaults, MenuScreenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<MenuScreenCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
