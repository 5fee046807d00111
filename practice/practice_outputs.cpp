// Where a practice character goes: the practice window, the printer, the output text file
// and the speaker; and, in keyboard response mode, the answer that scores it.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::sendToOutputs() {
  const std::string& source = setup.characterSource;
  // After the blank that completes the twelfth group both counters are back at 0.
  const bool lineComplete = groupCount == 0 && groupsOnLine == 0;
  if (setup.videoDisplay == "ALL") {
    machine_.print(currentChar);
    if (lineComplete && source != "FILE" && source != "KEYBOARD") {
      machine_.print("", console::Ending::NewLine);
      machine_.print("    ");
    }
  }
  if (isOn(setup.printerOutput)) {
    machine_.printOnPrinter(currentChar);
    if (lineComplete && source != "FILE") {
      machine_.printOnPrinter("", console::Ending::NewLine);
      machine_.printOnPrinter("       ");
    }
  }
  if (isOn(setup.fileOutput)) {
    machine_.files().putByte(2, static_cast<unsigned char>(currentChar[0]));
    // A run paced by the speaker or the answers sends a few characters a second: each goes to
    // the disk at once, so a crash or a closed window loses none. An unpaced run is as fast as
    // the disk and keeps the buffer; it ends at the last key, where the file is closed.
    if (isOn(setup.speakerOutput) || isOn(setup.keyboardResponse)) machine_.files().flush(2);
  }
  if (isOn(setup.speakerOutput)) SENDCODE();
}

bool PracticeProgram::takeAnswer() {
  keyText.clear();
  while (keyText.empty()) {
    keyText = console::upperKey(machine_.waitKey());
    if (keyText == "\t") {
      SENDCODE();  // Tab sounds the character again, speaker or not
      keyText.clear();
    }
  }
  if (keyText == escapeKey) return false;
  if (keyText == currentChar) {
    ++hits;
  } else {
    ++misses;
    if (setup.videoDisplay == "MISSED") machine_.print(currentChar);
    if (setup.repeatMissed > 0) {
      setup.characterSource = "AGAIN";
      repeatsLeft = static_cast<float>(setup.repeatMissed);
    }
  }
  UPDATESCORE();
  return true;
}

}  // namespace practice
