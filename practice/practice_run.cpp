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
  const bool grouped = run_.savedSource == "GROUP" || run_.savedSource == "RANDOM";
  if (run_.savedSource == "GROUP" && !prepareGroupDraw()) {
    machine_.print(kNothingToDraw);
    endRun();
    return;
  }
  if (grouped) {
    if (setup_.videoDisplay == "ALL") machine_.print("    ");
    if (isOn(setup_.printerOutput)) machine_.printOnPrinter("       ");
  }

  for (;;) {
    if (loop_.currentChar == loop_.escapeKey) break;  // only the minutes limit leaves Esc here
    if (!takeCharacter()) break;
    FINDCODE();
    if (table_.currentRow != MorseTable::kNoRow) {
      sendToOutputs();
      if (isOn(setup_.keyboardResponse) && loop_.currentChar != " " && !takeAnswer()) break;
    }
    // The only moment the minutes limit may fire: between two characters.
    machine_.timerOn();
    machine_.timerSuspend();
    if (setup_.characterLimit > 0) {
      if (table_.currentRow != MorseTable::kNoRow) ++run_.sentCount;
      if (run_.sentCount >= setup_.characterLimit) break;
    }
  }
  endRun();
}

void PracticeProgram::startRun() {
  machine_.resetWindow();
  machine_.timerSuspend();
  run_.hits = 0;
  run_.misses = 0;
  run_.responses = 0;
  run_.accuracy = 0;
  setCurrentChar(" ");
  run_.keyText.clear();
  run_.sentCount = 0;
  run_.savedSource = setup_.characterSource;
  run_.repeatsLeft = 0;
  run_.groupCount = 0;
  run_.groupsOnLine = 0;
  run_.previousChar.clear();
  run_.silencesAtStart = machine_.soundSilences().count;
  fileDecoder_ = TextDecoder();
  fileCharacters_.clear();
  // The cursor only helps where the user types the characters to send.
  machine_.setCursorVisible(run_.savedSource == "KEYBOARD");
  // Where a key waits for its tone, the sound must follow at once; elsewhere it may lag a
  // little for less cost.
  const bool keysWait = run_.savedSource == "KEYBOARD" || isOn(setup_.keyboardResponse);
  machine_.setToneUrgency(keysWait ? console::ToneUrgency::Prompt : console::ToneUrgency::Relaxed);
  if (band_.conditions.any()) {
    // Each run is a new stretch of band: a seed of its own.
    machine_.startBandConditions([choice = band_, setup = setup_](double rate) {
      return makeReceiver(choice, setup, rate, freshSeed());
    });
  }
  machine_.clearScreen();
  PRACTICEHEADER();
  machine_.setWindow(kWindowTop, kWindowBottom);
}

void PracticeProgram::endRun() {
  if (band_.conditions.any()) machine_.endBandConditions();
  machine_.setToneUrgency(console::ToneUrgency::Prompt);  // the menus' tests sound at once
  setup_.characterSource = run_.savedSource;
  run_.repeatsLeft = 0;
  if (isOn(setup_.printerOutput)) machine_.printOnPrinter("", console::Ending::NewLine);
  ENDLINES();
  run_.keyText.clear();
  machine_.waitKey();
  machine_.files().close(1);
  machine_.files().close(2);
}

void PracticeProgram::abandonRun(const console::DeviceError& error) {
  setup_.characterSource = run_.savedSource;
  run_.repeatsLeft = 0;
  machine_.sound(loop_.restFrequency, 0);  // nothing of the abandoned run goes on sounding
  if (band_.conditions.any()) machine_.endBandConditions();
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
  machine_.printAt(10, 10, "MORSELOOP MALFUNCTION: UNDEFINED SOURCE.");
  throw console::ProgramExit{kMalfunctionStatus};
}

}  // namespace practice
