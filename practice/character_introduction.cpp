// The introduction of a character new to the learner, before the course run that first sends
// it: a screen in the manner of the notices with the character, its name and its dots and
// dashes, the character sounded three times, and a key that goes on (the last one starts the
// run).
#include <array>
#include <string_view>

#include "console/screen_text.h"
#include "practice/practice_program.h"

namespace practice {

namespace {

struct CharacterName {
  char character;
  const char* name;
};

// How the character is spoken of; the letters by their phonetic words.
constexpr CharacterName kNames[] = {
    {'A', "Alfa"},
    {'B', "Bravo"},
    {'C', "Charlie"},
    {'D', "Delta"},
    {'E', "Echo"},
    {'F', "Foxtrot"},
    {'G', "Golf"},
    {'H', "Hotel"},
    {'I', "India"},
    {'J', "Juliett"},
    {'K', "Kilo"},
    {'L', "Lima"},
    {'M', "Mike"},
    {'N', "November"},
    {'O', "Oscar"},
    {'P', "Papa"},
    {'Q', "Quebec"},
    {'R', "Romeo"},
    {'S', "Sierra"},
    {'T', "Tango"},
    {'U', "Uniform"},
    {'V', "Victor"},
    {'W', "Whiskey"},
    {'X', "X-ray"},
    {'Y', "Yankee"},
    {'Z', "Zulu"},
    {'0', "zero"},
    {'1', "one"},
    {'2', "two"},
    {'3', "three"},
    {'4', "four"},
    {'5', "five"},
    {'6', "six"},
    {'7', "seven"},
    {'8', "eight"},
    {'9', "nine"},
    {'.', "full stop"},
    {',', "comma"},
    {'?', "question mark"},
    {'/', "slash"},
    {'-', "hyphen"},
    {'=', "equals sign, the break BT"},
    {'+', "plus sign, the end of message AR"},
};

// The screen's lines; the character's own values go in from column 21.
const console::ScreenText kIntroductionLines[] = {
    {5, 9, "Character:"},
    {7, 9, "Name:"},
    {9, 9, "Sent as:"},
    {12, 9, "Listen: it is sounded three times. Then it joins the characters"},
    {13, 9, "of the practice run; type each character as you hear it."},
};

std::string nameOf(char c) {
  for (const CharacterName& n : kNames) {
    if (n.character == c) return n.name;
  }
  return std::string(1, c);
}

// ". . -" and "di di dah" of a table pattern.
std::pair<std::string, std::string> elementsOf(std::string_view pattern) {
  std::string marks;
  std::string spoken;
  for (const char element : pattern) {
    if (element != '0' && element != '1') continue;
    if (!marks.empty()) {
      marks += ' ';
      spoken += ' ';
    }
    marks += element == '0' ? '.' : '-';
    spoken += element == '0' ? "di" : "dah";
  }
  // The last dot of a character is said "dit".
  if (spoken.size() >= 2 && spoken.compare(spoken.size() - 2, 2, "di") == 0) spoken += 't';
  return {marks, spoken};
}

}  // namespace

void PracticeProgram::introduceCharacters() {
  const std::string characters = std::move(introductions_);
  introductions_.clear();
  for (size_t i = 0; i < characters.size(); ++i) {
    const char c = characters[i];
    setCurrentChar(std::string(1, c));
    FINDCODE();
    if (table_.currentRow == MorseTable::kNoRow) continue;
    const auto [marks, spoken] = elementsOf(table_.morsePattern[static_cast<size_t>(table_.currentRow)]);
    machine_.resetWindow();
    machine_.clearWindow();
    machine_.printAt(2, 9, setup_.programName + ": a new character in your course", console::Ending::NewLine);
    console::printTexts(machine_, kIntroductionLines);
    machine_.printAt(5, 21, std::string(1, c));
    machine_.printAt(7, 21, nameOf(c));
    std::string sentAs = marks;
    sentAs += "   (" + spoken + ")";
    machine_.printAt(9, 21, sentAs);
    const bool last = i + 1 == characters.size();
    machine_.printAt(24, 26, last ? "Press any key to start practice. " : "Press any key to continue. ");
    machine_.setCursorVisible(true);
    for (int time = 0; time < 3; ++time) {
      SENDCODE();
      machine_.sound(loop_.restFrequency, timing_.wordPauseTicks);
    }
    machine_.waitKey();
  }
  setCurrentChar(" ");
}

}  // namespace practice
