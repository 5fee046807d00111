#pragma once
// The settings menus on the scripted machine, from the default setup.

#include <ostream>
#include <string>
#include <vector>

#include "support/practice_fixture.h"

namespace practice {
// Readable failures when two setups differ.
inline void PrintTo(const Setup& s, std::ostream* os) {
  *os << "{rates " << s.elementRate << "/" << s.pauseRate << ", tone " << s.toneFrequency << ", colours "
      << s.foregroundColor << "/" << s.backgroundColor << ", source " << s.characterSource.text()
      << ", speaker " << s.speakerOutput.text() << ", printer " << s.printerOutput.text() << ", file "
      << s.fileOutput.text() << " " << s.outputFileName << ", input " << s.inputFileName << ", video "
      << s.videoDisplay.text() << ", response " << s.keyboardResponse.text() << ", repeat " << s.repeatMissed
      << ", limits " << s.minuteLimit << " min " << s.characterLimit << " chars, groups";
  for (size_t g = 1; g <= 6; ++g) *os << " " << s.groupSelected[g].text();
  for (size_t c = 1; c <= 3; ++c) *os << " " << s.customSelected[c].text() << ":'" << s.customChars[c] << "'";
  *os << ", practice '" << s.practiceChars << "'}";
}
}  // namespace practice

struct ExpectedText {
  int row;
  int column;
  std::string text;
};

using Menu = void (practice::PracticeProgram::*)();
using SetupEdit = void (*)(practice::Setup&);

// Keys pressed in a menu, from a prepared setup, and the change they make to it.
struct KeyCase {
  const char* name;
  Menu menu;
  SetupEdit prepare;
  std::string keys;  // Esc is added to leave the menu
  SetupEdit change;
};

inline void noEdit(practice::Setup&) {}
inline void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MenuFixture : public PracticeFixture {
 protected:
  void SetUp() override { program.SETDEFAULTS(); }

  // Types `keys` and runs `menu`. True when the menu returned; false when it was still
  // waiting for a key when the script ran out (its screen is then on the grid).
  bool runMenu(Menu menu, const std::string& keys = "") {
    platform.type(keys);
    try {
      (program.*menu)();
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  // The setup after the case's keys is the prepared setup with exactly the case's change.
  void expectKeyCase(const KeyCase& c) {
    c.prepare(program.setup());
    practice::Setup expected = program.setup();
    c.change(expected);
    ASSERT_TRUE(runMenu(c.menu, c.keys + "\x1b")) << "the menu still waits for a key";
    EXPECT_EQ(platform.keysLeft(), 0u);
    EXPECT_EQ(program.setup(), expected);
  }

  // Every row as `expected` says, every other row blank.
  void expectScreen(const std::vector<ExpectedText>& expected) const {
    std::vector<std::string> rows(26);
    for (const auto& t : expected) {
      std::string& text = rows[static_cast<size_t>(t.row)];
      if (text.size() < static_cast<size_t>(t.column - 1)) {
        text.resize(static_cast<size_t>(t.column - 1), ' ');
      }
      text.replace(static_cast<size_t>(t.column - 1), t.text.size(), t.text);
    }
    for (int r = 1; r <= 25; ++r) {
      std::string want = rows[static_cast<size_t>(r)];
      want.erase(want.find_last_not_of(' ') + 1);
      EXPECT_EQ(row(r), want) << "row " << r;
    }
  }

  // The cursor waits, visible, behind "Enter your choice:  " at (row, column).
  void expectCursorBehindPrompt(int promptRow, int promptColumn) const {
    EXPECT_EQ(at(promptRow, promptColumn, 20), "Enter your choice:  ");
    EXPECT_EQ(machine.cursorRow(), promptRow);
    EXPECT_EQ(machine.cursorColumn(), promptColumn + 20);
    EXPECT_TRUE(screen().cursorVisible());
  }
};
