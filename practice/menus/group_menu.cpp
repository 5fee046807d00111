// Selecting the practice groups and typing the three custom groups.
#include "console/keys.h"
#include "practice/menus/group_selection.h"
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr size_t kShortestCustom = 2;
// Both limits are inclusive and count the characters as typed, blanks included.
constexpr size_t kLongestCustom = 30;

void toggle(YesNoWord& flag) { flag = yesNo(!isOn(flag)); }

// The characters are shown only while the group is selected; otherwise the line ends after the
// word for No.
std::string groupLine(const std::string& label, const YesNoWord& flag, const std::string& chars) {
  return label +
         (isOn(flag) ? std::string(wordText(YesNo::Yes)) + "   " + chars : std::string(wordText(YesNo::No)));
}

// Asks for the characters of custom group `n` until the answer has 2 to 30 characters or is
// empty; an empty answer keeps the old characters.
void enterCustomGroup(console::Machine& machine, int n, std::string& chars) {
  for (;;) {
    machine.clearScreen();
    machine.printAt(4, 15, "Custom" + std::to_string(n) + " currently contains " + chars,
                    console::Ending::NewLine);
    machine.printAt(6, 15, "Note: enter 2 to 30 characters.", console::Ending::NewLine);
    machine.printAt(8, 15, "Enter the new characters for this practice group.", console::Ending::NewLine);
    machine.moveCursor(10, 15);
    const std::string typed = machine.readRawLine("");
    if (typed.empty()) return;
    // An answer of 1 or 31 characters fails here, and the loop clears the screen and asks again
    // with the old characters still stored.
    if (typed.size() >= kShortestCustom && typed.size() <= kLongestCustom) {
      chars = customGroupText(typed);
      return;
    }
  }
}
}  // namespace

// Index 0 of the group arrays is not used. With group 2 holding "AB" and custom 1 holding "BC",
// both selected, the result is "ABBC".
std::string selectedGroupChars(const Setup& setup) {
  std::string chars;
  for (size_t g = 1; g <= 6; ++g) {
    if (isOn(setup.groupSelected[g])) chars += setup.groupChars[g];
  }
  for (size_t c = 1; c <= 3; ++c) {
    if (isOn(setup.customSelected[c])) chars += setup.customChars[c];
  }
  return chars;
}

std::string customGroupText(const std::string& typed) {
  std::string text = console::upperKey(typed);
  for (char& ch : text) {
    if (ch == '"') ch = '\'';
  }
  return text;
}

// The source becomes Group on entry, before any key is pressed, so opening the menu and leaving at
// once also switches to it if a selected group has characters.
void PracticeProgram::GROUPMENU() {
  setup_.characterSource = Source::Group;
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 22, "Character group selection and definition");
    s.text(6, 9, "Select the group(s) which contain the desired practice characters.");
    for (size_t g = 1; g <= 6; ++g) {
      s.text(static_cast<int>(7 + g), 22,
             groupLine("(" + std::to_string(g) + ") Group " + std::to_string(g) + ":   ",
                       setup_.groupSelected[g], setup_.groupChars[g]));
    }
    for (size_t c = 1; c <= 3; ++c) {
      // Custom groups 1 to 3 take rows 14 to 16 and keys 7 to 9, straight after the six groups on
      // rows 8 to 13.
      s.text(static_cast<int>(13 + c), 22,
             groupLine("(" + std::to_string(6 + c) + ") Custom " + std::to_string(c) + ":  ",
                       setup_.customSelected[c], setup_.customChars[c]));
    }
    s.exitLine(18);
    s.choicePrompt(20);
    return s;
  };
  std::vector<MenuKey> keys;
  for (size_t g = 1; g <= 6; ++g) {
    // The index is captured by value because the action runs after this loop has ended.
    keys.push_back({std::to_string(g), [this, g] { toggle(setup_.groupSelected[g]); }});
  }
  for (size_t c = 1; c <= 3; ++c) {
    // Selecting a custom group asks for its characters; deselecting it does nothing more.
    keys.push_back({std::to_string(6 + c), [this, c] {
                      if (isOn(setup_.customSelected[c])) {
                        setup_.customSelected[c] = YesNo::No;
                      } else {
                        // The group is selected before its characters are asked for, so an empty
                        // answer still leaves it selected, with its old characters.
                        setup_.customSelected[c] = YesNo::Yes;
                        enterCustomGroup(machine_, static_cast<int>(c), setup_.customChars[c]);
                      }
                    }});
  }
  runMenu(machine_, screen, keys);

  // Runs once, after Enter or Esc. Until then practiceChars keeps its former value, whatever has
  // been toggled.
  setup_.practiceChars = selectedGroupChars(setup_);
  // The test is on the characters, not the flags: a selected custom group that holds nothing also
  // falls back to Random.
  if (setup_.practiceChars.empty()) setup_.characterSource = Source::Random;
}

}  // namespace practice
