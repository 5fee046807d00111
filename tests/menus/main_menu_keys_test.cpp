// The main menu's keys open the settings menus, and each menu returns to the main menu.
#include "menu_fixture.h"

namespace {

class MainMenuKeys : public PracticeFixture {
 protected:
  // Runs the program until the script runs out while it waits for a key.
  void runProgram(const std::string& keys) {
    platform.type(keys);
    try {
      program.run();
    } catch (const console::ScriptExhausted&) {
    }
  }
};

TEST_F(MainMenuKeys, EachKeyOpensItsMenu) {
  struct Case {
    const char* key;
    int row;
    int column;
    const char* heading;
  };
  const Case cases[] = {
      {"T", 4, 26, "Transmission rates:"},
      {"f", 4, 26, "Tone frequency control"},
      {"P", 4, 18, "Current practice session length limits:"},
      {"k", 4, 22, "Keyboard response parameters:"},
      {"I", 3, 22, "Character sources (choose 1):"},
      {"c", 4, 18, "Set the color of foreground and background:"},
  };
  for (const auto& c : cases) {
    ScriptedPractice fresh;
    auto& [p, m, prog] = fresh;
    p.type(c.key);
    EXPECT_THROW(prog.run(), console::ScriptExhausted);
    EXPECT_EQ(testing_support::trimmedRow(m.screen(), c.row), testing_support::rowWith(c.column, c.heading))
        << c.key;
  }
}

TEST_F(MainMenuKeys, APracticeRunIsSetUpByKeysAloneAndTheMainMenuComesBack) {
  // A slow Farnsworth-style run with a low pause rate, a one-minute limit, keyboard response
  // on groups 1 and 2, the printer on, and new colours.
  runProgram("T" + std::string(10, '4') +
             "\x1b"
             "F1\r"
             "P1\x1b"
             "KK1\x1b"
             "IG2\x1bP\x1b"
             "C3\r");
  EXPECT_EQ(platform.keysLeft(), 0u);
  practice::Setup expected = practice::defaultSetup();
  expected.pauseRate = 5;
  expected.toneFrequency = 800;
  expected.minuteLimit = 1;
  expected.keyboardResponse = practice::YesNo::Yes;
  expected.videoDisplay = practice::Display::Missed;
  expected.repeatMissed = 5;
  expected.characterSource = practice::Source::Group;
  expected.groupSelected[2] = practice::YesNo::Yes;
  expected.practiceChars = "EISH5-TMO0,/";
  expected.printerOutput = practice::YesNo::Yes;
  expected.backgroundColor = 1;
  EXPECT_EQ(program.setup(), expected);
  EXPECT_EQ(row(10), testing_support::rowWith(20, "(T) Set transmission rates"));
  EXPECT_EQ(screen().cell(25, 1), (console::Cell{' ', 10, 1}));
}

}  // namespace
