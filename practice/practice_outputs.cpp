// Where a practice character goes: the practice window, the printer, the output text file
// and the speaker; and, in keyboard response mode, the answer that scores it.
#include <algorithm>

#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::sendToOutputs() {
  const Source source = setup_.characterSource.mode();
  // After the blank that completes the twelfth group both counters are back at 0.
  const bool lineComplete = run_.groupCount == 0 && run_.groupsOnLine == 0;
  if (setup_.videoDisplay == Display::All) {
    machine_.print(loop_.currentChar);
    if (lineComplete && source != Source::File && source != Source::Keyboard) {
      machine_.print("", console::Ending::NewLine);
      machine_.print("    ");
    }
  }
  if (isOn(setup_.printerOutput)) {
    machine_.printOnPrinter(loop_.currentChar);
    if (lineComplete && source != Source::File) {
      machine_.printOnPrinter("", console::Ending::NewLine);
      machine_.printOnPrinter("       ");
    }
  }
  if (isOn(setup_.fileOutput)) {
    machine_.files().putByte(2, static_cast<unsigned char>(loop_.currentChar[0]));
    // A run a person paces (the speaker, the answers or the typed keys) sends a few characters
    // a second: each goes to the disk at once, so a crash or a closed window loses none. An
    // unpaced run is as fast as the disk and keeps the buffer until the run ends.
    if (personPacesRun()) machine_.files().flush(2);
  }
  if (isOn(setup_.speakerOutput)) SENDCODE();
}

bool PracticeProgram::takeAnswer(bool repetition) {
  const double shownAt = machine_.now();
  int tabPresses = 0;
  run_.keyText.clear();
  while (run_.keyText.empty()) {
    run_.keyText = console::upperKey(machine_.waitKey());
    if (run_.keyText == "\t") {
      SENDCODE();  // Tab sounds the character again, speaker or not
      ++tabPresses;
      run_.keyText.clear();
    }
  }
  if (run_.keyText == loop_.escapeKey) return false;
  // Recognition runs from the end of the character's last sound, or from when it was shown.
  const bool sounded = isOn(setup_.speakerOutput) || tabPresses > 0;
  const double heardAt = sounded ? machine_.lastMarkEnd() : shownAt;
  recorder_->answerScored({.sent = loop_.currentChar,
                           .typed = run_.keyText,
                           .hit = run_.keyText == loop_.currentChar,
                           .repetition = repetition,
                           .tabPresses = tabPresses,
                           .recognitionSeconds = std::max(0.0, machine_.now() - heardAt)});
  if (run_.keyText == loop_.currentChar) {
    ++run_.hits;
  } else {
    ++run_.misses;
    if (setup_.videoDisplay == Display::Missed) machine_.print(loop_.currentChar);
    if (setup_.repeatMissed > 0) {
      setup_.characterSource = Source::Again;
      run_.repeatsLeft = static_cast<float>(setup_.repeatMissed);
    }
  }
  UPDATESCORE();
  return true;
}

}  // namespace practice
