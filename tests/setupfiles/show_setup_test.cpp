// The current setup display, and main-menu keys L, S and D.
#include <tuple>
#include <vector>

#include "setupfiles/setup_fixture.h"

TEST_F(SetupFixture, ShowSetupAtTheDefaultsRowByRow) {
  machine.moveCursor(1, 1);
  machine.print("the caller's screen");
  platform.type("\x1b");
  program.SHOWSETUP();
  EXPECT_EQ(platform.keysLeft(), 0u);
  // Each text at its column, as the rows should read with the values filled in.
  const std::vector<std::tuple<int, int, std::string>> texts = {
      {2, 32, "Current settings:"},
      {5, 3, "Element transmission rate:  22 wpm"},
      {6, 3, "Intercharacter pause rate:  15 wpm"},
      {7, 3, "Tone frequency:    700 Hz"},
      {9, 3, "Keyboard response mode:   NO"},
      {10, 3, "Repeat missed characters: 4 times"},
      {12, 3, "Keyboard input:  NO"},
      {13, 3, "Group input:     NO"},
      {14, 3, "Random input:    YES"},
      {15, 3, "File input:      NO"},
      {17, 3, "Screen displays  ALL characters"},
      {18, 3, "Speaker output:  YES"},
      {19, 3, "Printer output:  NO"},
      {20, 3, "File output:     NO"},
      {5, 43, "Setup data file:  DITDAH1.CFG"},
      {6, 43, "Input text file:  QSO-1.TXT"},
      {7, 43, "Output text file: DITDAH1.TXT"},
      {9, 43, "Session limit:  0  minutes"},
      {10, 43, "Session limit:  0  characters"},
      {12, 28, "Group1:  YES"},
      {13, 28, "Group2:  NO"},
      {14, 28, "Group3:  NO"},
      {12, 45, "Group4:  NO"},
      {13, 45, "Group5:  NO"},
      {14, 45, "Group6:  NO"},
      {12, 62, "Custom1:  NO"},
      {13, 62, "Custom2:  NO"},
      {14, 62, "Custom3:  NO"},
      {17, 43, "Foreground color:  10"},
      {18, 43, "Background color:  0"},
      {23, 27, "Press any key to continue."},
  };
  std::vector<std::string> expected(26, std::string(80, ' '));
  for (const auto& [r, column, text] : texts) {
    expected[static_cast<size_t>(r)].replace(static_cast<size_t>(column - 1), text.size(), text);
  }
  for (auto& line : expected) line.erase(line.find_last_not_of(' ') + 1);
  for (size_t r = 1; r <= 25; ++r) EXPECT_EQ(row(static_cast<int>(r)), expected[r]) << "row " << r;
  // The blank after each printed number is there, not only the one before it.
  EXPECT_EQ(at(17, 61, 4), " 10 ");
  EXPECT_EQ(at(18, 61, 3), " 0 ");
  EXPECT_EQ(at(10, 28, 3), " 4 ");
}

TEST_F(SetupFixture, ShowSetupRunsALongNameOnAtColumnOneAndShowsUnknownWordsAsStored) {
  program.setup().inputFileName = "LESSONS/A VERY LONG TEXT FILE NAME.TXT";
  program.setup().characterSource = practice::Source::Again;
  program.setup().minuteLimit = -5;
  // Words only a hand-edited file can hold show as they were typed.
  program.setup().speakerOutput = practice::YesNoWord::fromText("yes");
  program.setup().videoDisplay = practice::DisplayWord::fromText("SOME");
  platform.type(" ");
  program.SHOWSETUP();
  // 20 characters fit behind the label; the rest runs on at column 1 of row 7, over what the
  // tone frequency line put there, and the output file line then comes at column 43.
  EXPECT_EQ(at(6, 43), "Input text file:  LESSONS/A VERY LONG ");
  EXPECT_EQ(row(7).substr(0, 27), "TEXT FILE NAME.TXT   700 Hz");
  EXPECT_EQ(at(7, 43), "Output text file: DITDAH1.TXT" + std::string(9, ' '));
  for (int r = 12; r <= 15; ++r) EXPECT_EQ(at(r, 20, 3), "NO ") << "row " << r;
  EXPECT_EQ(at(9, 43, 26), "Session limit: -5  minutes");
  EXPECT_EQ(at(17, 3, 32), "Screen displays  SOME characters");
  EXPECT_EQ(at(18, 3, 20), "Speaker output:  yes");
}

TEST_F(SetupFixture, MainMenuKeysLSAndDOpenTheirScreens) {
  const std::pair<const char*, std::pair<int, std::string>> cases[] = {
      {"l", {4, "Setup file specification and loading"}},
      {"S", {4, "Setup file specification and saving"}},
      {"d", {2, "Current settings:"}},
  };
  for (const auto& [key, expected] : cases) {
    ScriptedPractice fresh;
    auto& [otherPlatform, otherMachine, other] = fresh;
    otherPlatform.type(key);
    EXPECT_THROW(other.run(), console::ScriptExhausted);
    const std::string text = testing_support::trimmedRow(otherMachine.screen(), expected.first);
    EXPECT_NE(text.find(expected.second), std::string::npos) << key << ": " << text;
  }
}
