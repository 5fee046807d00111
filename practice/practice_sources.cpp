// Where the characters of a practice run come from: typed keys, random characters from the
// selected groups or from the whole table in groups of five, the bytes of the input text
// file (decoded from UTF-8 or 8-bit), or the missed character once more.
#include <algorithm>
#include <cmath>

#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kGroupPlaces = 6;  // five characters and the blank between groups
constexpr int kGroupsPerLine = 12;
}  // namespace

bool PracticeProgram::takeCharacter() {
  const Source source = setup_.characterSource.mode();
  if (source == Source::Keyboard) {
    run_.keyText.clear();
    setCurrentChar(console::upperKey(machine_.waitKey()));
    return loop_.currentChar != loop_.escapeKey;
  }
  if (source == Source::Group || source == Source::Random) {
    setCurrentChar(console::upperKey(machine_.pollKey()));
    if (loop_.currentChar == loop_.escapeKey) return false;
    if (++run_.groupCount == kGroupPlaces) {
      run_.groupCount = 0;
      if (++run_.groupsOnLine == kGroupsPerLine) run_.groupsOnLine = 0;
      setCurrentChar(" ");
    } else {
      drawRandomCharacter();
    }
    return true;
  }
  if (source == Source::File) {
    auto& files = machine_.files();
    setCurrentChar(console::upperKey(machine_.pollKey()));
    if (loop_.currentChar == loop_.escapeKey || !takeFileCharacter()) {
      files.close(1);
      return false;
    }
    return true;
  }
  // A run that starts in the repetition state has nothing to repeat: its source is undefined.
  if (source == Source::Again && run_.savedSource != Source::Again) {
    run_.repeatsLeft -= 1;
    if (run_.repeatsLeft < 1) setup_.characterSource = run_.savedSource;
    return true;  // currentChar still holds the missed character
  }
  malfunctionStop();
}

// One character of the input text file per call: a byte may complete several (queued for the
// calls that follow) or none (the next byte is read at once).
bool PracticeProgram::takeFileCharacter() {
  auto& files = machine_.files();
  while (fileCharacters_.empty()) {
    if (files.atEnd(1)) {
      fileDecoder_.finish(fileCharacters_);
      if (fileCharacters_.empty()) return false;
      break;
    }
    fileDecoder_.push(files.getByte(1), fileCharacters_);
  }
  setCurrentChar(fileCharacters_.substr(0, 1));
  fileCharacters_.erase(0, 1);
  return true;
}

void PracticeProgram::drawRandomCharacter() {
  const bool fromGroups = setup_.characterSource == Source::Group;
  const int choices =
      fromGroups ? std::min(timing_.practiceLength, static_cast<int>(timing_.practiceTable.size()) - 1)
                 : table_.tableCount;
  // With one distinct character in the groups there is nothing else to draw: it may follow itself.
  const bool mayRepeat = fromGroups && groupsHaveOneCharacter_;
  setCurrentChar(" ");
  while (loop_.currentChar == " " || (loop_.currentChar == run_.previousChar && !mayRepeat)) {
    // random() < 1, and the product is exact in double, so the position stays in range.
    const auto position =
        static_cast<size_t>(std::floor(static_cast<double>(machine_.random()) * choices)) + 1;
    setCurrentChar(fromGroups ? std::string(1, timing_.practiceTable[position]) : table_.morseChar[position]);
  }
  run_.previousChar = loop_.currentChar;
}

bool PracticeProgram::prepareGroupDraw() {
  const int length = std::min(timing_.practiceLength, static_cast<int>(timing_.practiceTable.size()) - 1);
  std::string distinct;
  for (int i = 1; i <= length; ++i) {
    const char ch = timing_.practiceTable[static_cast<size_t>(i)];
    if (ch != ' ' && distinct.find(ch) == std::string::npos) distinct += ch;
  }
  groupsHaveOneCharacter_ = distinct.size() == 1;
  return !distinct.empty();
}

}  // namespace practice
