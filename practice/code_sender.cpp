// The code sender: one character's element pattern as tones and silent rests on the one
// tone queue. Marks and the gap after each run at the element rate; the pause after a
// character and the word space at the pause rate. The durations come from SETTIMING, once
// per run. Every rest is a tone at the rest frequency, so the program draws and shows the
// next character while the end of this one still sounds.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::SENDCODE() {
  machine_.beginCharacter();
  for (const char elementDigit : table_.morsePattern[static_cast<size_t>(table_.currentRow)]) {
    switch (elementDigit) {
      case '0':
        machine_.sound(setup_.toneFrequency, timing_.dotTicks);
        machine_.sound(loop_.restFrequency, timing_.dotTicks);
        break;
      case '1':
        machine_.sound(setup_.toneFrequency, timing_.dashTicks);
        machine_.sound(loop_.restFrequency, timing_.dotTicks);
        break;
      case '2':
        machine_.sound(loop_.restFrequency, timing_.charPauseTicks);
        machine_.endCharacter();
        return;
      case '3':
        machine_.sound(loop_.restFrequency, timing_.wordPauseTicks);
        machine_.endCharacter();
        return;
      default:
        break;  // the blanks after a pattern
    }
  }
  machine_.endCharacter();
}

}  // namespace practice
