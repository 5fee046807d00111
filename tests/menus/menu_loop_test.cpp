// What every menu shares: Enter and Esc leave, any other key without an action only redraws,
// and keys that arrive faster than the screen redraws are each taken.
#include "menu_fixture.h"

namespace {

using practice::PracticeProgram;

const Menu kMenus[] = {&PracticeProgram::RATESMENU,  &PracticeProgram::TONEMENU,
                       &PracticeProgram::LIMITSMENU, &PracticeProgram::RESPONSEMENU,
                       &PracticeProgram::SOURCEMENU, &PracticeProgram::GROUPMENU,
                       &PracticeProgram::COLORMENU};

class MenuLoop : public MenuFixture, public ::testing::WithParamInterface<Menu> {};

// Keys no menu acts on: function and cursor keys (Home, Left and End carry the scan codes of
// "G", "K" and "O"), Tab, Backspace, a blank, letters and digits of no row.
std::vector<console::KeyString> keysWithoutAction() {
  using namespace console::scan;
  std::vector<console::KeyString> keys;
  for (unsigned char code : {kF1, static_cast<unsigned char>(kF1 + 9), kF12, kHome, kUp, kLeft, kEnd, kDown,
                             kPageDown, kDelete, kShiftTab}) {
    keys.push_back(console::scanKey(code));
  }
  for (const char* key : {"\t", "\b", " ", "x", "Q", "0", "~", "\x7f"}) keys.emplace_back(key);
  return keys;
}

TEST_P(MenuLoop, KeysWithoutAnActionChangeNothingAndRedrawTheSameScreen) {
  ScriptedPractice other;
  auto& untouched = other.program;
  untouched.SETDEFAULTS();
  other.platform.type("\x1b");
  (untouched.*GetParam())();

  for (const auto& key : keysWithoutAction()) platform.key(key);
  ASSERT_TRUE(runMenu(GetParam(), "\x1b"));
  EXPECT_EQ(program.setup(), untouched.setup());
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(row(r), testing_support::trimmedRow(other.machine.screen(), r)) << r;
  }
}

TEST_P(MenuLoop, EnterAndEscLeaveAtOnceAndTheRestOfTheScriptWaits) {
  for (const char* leave : {"\r", "\x1b"}) {
    ScriptedPractice fresh;
    auto& [p, m, prog] = fresh;
    prog.SETDEFAULTS();
    const practice::Setup before = prog.setup();
    p.type(std::string(leave) + "1");
    (prog.*GetParam())();
    EXPECT_EQ(p.keysLeft(), 1u);
    // Nothing was acted on (the groups menu makes its source "GROUP" as it opens).
    if (GetParam() != &PracticeProgram::GROUPMENU) {
      EXPECT_EQ(prog.setup(), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuLoop, ::testing::ValuesIn(kMenus));

TEST_F(MenuFixture, KeysTypedAheadOrHeldDownAreTakenOneByOne) {
  // Keys due at once (typed ahead) and keys repeating every 30 ms while held.
  for (int i = 0; i < 5; ++i) platform.key("1");
  for (int i = 0; i < 40; ++i) platform.key("1", 1.0 + 0.03 * i);
  platform.key("2", 3.0);
  platform.key("\x1b", 3.0);
  program.RATESMENU();
  EXPECT_EQ(program.setup().elementRate, 22 + 45 - 1);
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(MenuFixture, LowerCaseLettersActLikeCapitals) {
  ASSERT_TRUE(runMenu(&practice::PracticeProgram::SOURCEMENU, "kpvs\x1b"));
  EXPECT_EQ(program.setup().characterSource, practice::Source::Keyboard);
  EXPECT_EQ(program.setup().printerOutput, practice::YesNo::Yes);
  EXPECT_EQ(program.setup().videoDisplay, practice::Display::No);
  EXPECT_EQ(program.setup().speakerOutput, practice::YesNo::No);
  ASSERT_TRUE(runMenu(&practice::PracticeProgram::COLORMENU, "m\x1b"));
  EXPECT_EQ(program.setup().foregroundColor, 7);
}

}  // namespace
