// One practice run: characters from the chosen source, one at a time, to the screen, the
// printer, the output text file and the speaker, each answered and scored in keyboard
// response mode. A failing file or printer ends the run with its message and brings the
// user back to the main menu with the setup intact.
#include "console/failure_screens.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kWindowTop = 9;
constexpr int kWindowBottom = 21;
constexpr int kMalfunctionStatus = 2;
const char* const kNothingToDraw = "The selected groups hold no characters to send.";
}  // namespace

void PracticeProgram::MORSELOOP() {
  try {
    practiceRun();
  } catch (const console::DeviceError& error) {
    abandonRun(error);
  }
}

void PracticeProgram::practiceRun() {
  startRun();
  const bool grouped = savedSource == "GROUP" || savedSource == "RANDOM";
  if (savedSource == "GROUP" && !prepareGroupDraw()) {
    machine_.print(kNothingToDraw);
    endRun();
    return;
  }
  if (grouped) {
    if (setup.videoDisplay == "ALL") machine_.print("    ");
    if (isOn(setup.printerOutput)) machine_.printOnPrinter("       ");
  }

  for (;;) {
    if (currentChar == escapeKey) break;  // only the minutes limit leaves Esc here
    if (!takeCharacter()) break;
    FINDCODE();
    if (currentRow != kNoRow) {
      sendToOutputs();
      if (isOn(setup.keyboardResponse) && currentChar != " " && !takeAnswer()) break;
    }
    // The only moment the minutes limit may fire: between two characters.
    machine_.timerOn();
    machine_.timerSuspend();
    if (setup.characterLimit > 0) {
      if (currentRow != kNoRow) ++sentCount;
      if (sentCount >= setup.characterLimit) break;
    }
  }
  endRun();
}

void PracticeProgram::startRun() {
  machine_.resetWindow();
  machine_.timerSuspend();
  hits = 0;
  misses = 0;
  responses = 0;
  accuracy = 0;
  setCurrentChar(" ");
  keyText.clear();
  sentCount = 0;
  savedSource = setup.characterSource;
  repeatsLeft = 0;
  groupCount = 0;
  groupsOnLine = 0;
  previousChar.clear();
  fileDecoder_ = TextDecoder();
  fileCharacters_.clear();
  // The cursor only helps where the user types the characters to send.
  machine_.setCursorVisible(savedSource == "KEYBOARD");
  // Where a key waits for its tone, the sound must follow at once; elsewhere it may lag a
  // little for less cost.
  const bool keysWait = savedSource == "KEYBOARD" || isOn(setup.keyboardResponse);
  machine_.setToneUrgency(keysWait ? console::ToneUrgency::Prompt : console::ToneUrgency::Relaxed);
  machine_.clearScreen();
  PRACTICEHEADER();
  machine_.setWindow(kWindowTop, kWindowBottom);
}

void PracticeProgram::endRun() {
  machine_.setToneUrgency(console::ToneUrgency::Prompt);  // the menus' tests sound at once
  setup.characterSource = savedSource;
  repeatsLeft = 0;
  if (isOn(setup.printerOutput)) machine_.printOnPrinter("", console::Ending::NewLine);
  ENDLINES();
  keyText.clear();
  machine_.waitKey();
  machine_.files().close(1);
  machine_.files().close(2);
}

void PracticeProgram::abandonRun(const console::DeviceError& error) {
  setup.characterSource = savedSource;
  repeatsLeft = 0;
  machine_.sound(restFrequency, 0);  // nothing of the abandoned run goes on sounding
  try {
    machine_.files().closeAll();
  } catch (const console::DeviceError&) {
    // The first failure is the one the user needs to see.
  }
  console::showFailureNotice(machine_, error);
}

void PracticeProgram::malfunctionStop() {
  try {
    machine_.files().closeAll();
  } catch (const console::DeviceError&) {
    // The program ends either way; the message below is what matters.
  }
  machine_.resetWindow();
  machine_.clearScreen();
  machine_.moveCursor(10, 10);
  machine_.print("MORSELOOP MALFUNCTION: UNDEFINED SOURCE.");
  throw console::ProgramExit{kMalfunctionStatus};
}

}  // namespace practice
