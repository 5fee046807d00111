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
const char* const kInputIsSpool = "The input text file is the printer file LPT1.PRN; choose another.";
const char* const kOutputIsSpool = "The output text file is the printer file LPT1.PRN; choose another.";
}  // namespace

void PracticeProgram::MORSELOOP() {
  try {
    if (!introductions_.empty() && runOfRecordedGroups()) introduceCharacters();
    practiceRun();
  } catch (const console::DeviceError& error) {
    abandonRun(error);
  }
}

void PracticeProgram::practiceRun() {
  startRun();
  const bool grouped = run_.savedSource == Source::Group || run_.savedSource == Source::Random;
  if (run_.savedSource == Source::Group && !prepareGroupDraw()) {
    machine_.print(kNothingToDraw);
    endRun();
    return;
  }
  if (grouped) {
    if (setup_.videoDisplay == Display::All) machine_.print("    ");
    if (isOn(setup_.printerOutput)) machine_.printOnPrinter("       ");
  }

  for (;;) {
    if (loop_.currentChar == loop_.escapeKey) break;  // only the minutes limit leaves Esc here
    const bool repetition = setup_.characterSource == Source::Again;
    if (!takeCharacter()) break;
    FINDCODE();
    if (table_.currentRow != MorseTable::kNoRow) {
      sendToOutputs();
      if (isOn(setup_.keyboardResponse) && loop_.currentChar != " " && !takeAnswer(repetition)) break;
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
  machine_.setCursorVisible(run_.savedSource == Source::Keyboard);
  // Where a key waits for its tone, the sound must follow at once; elsewhere it may lag a
  // little for less cost.
  const bool keysWait = run_.savedSource == Source::Keyboard || isOn(setup_.keyboardResponse);
  machine_.setToneUrgency(keysWait ? console::ToneUrgency::Prompt : console::ToneUrgency::Relaxed);
  if (isOn(setup_.printerOutput)) openPrinterFor(run_.savedSource);
  if (band_.conditions.any()) {
    // Each run is a new stretch of band: a seed of its own.
    machine_.startBandConditions([choice = band_, setup = setup_](double rate) {
      return makeReceiver(choice, setup, rate, freshSeed());
    });
  }
  machine_.clearScreen();
  PRACTICEHEADER();
  machine_.setWindow(kWindowTop, kWindowBottom);
  if (isOn(setup_.keyboardResponse)) recorder_->runStarted(runDescription());
}

RunDescription PracticeProgram::runDescription() const {
  RunDescription run{.elementRate = setup_.elementRate,
                     .pauseRate = setup_.pauseRate,
                     .toneFrequency = setup_.toneFrequency,
                     .source = run_.savedSource.text(),
                     .characters = {},
                     .band = recordedBand_};
  if (run_.savedSource == Source::Group) run.characters = setup_.practiceChars;
  if (run_.savedSource == Source::File) run.characters = setup_.inputFileName;
  if (runOfRecordedGroups()) run.source = recordedSource_;
  return run;
}

bool PracticeProgram::runOfRecordedGroups() const {
  return !recordedSource_.empty() && setup_.characterSource == Source::Group &&
         setup_.practiceChars == recordedCharacters_;
}

// The printout of this run goes to the spool as it is now named. A run reading the spool would
// read its own printout without end, and an output file on it would mix two writers and
// empty the old printout: both are refused before either file is opened.
void PracticeProgram::openPrinterFor(const SourceWord& source) {
  auto& printer = machine_.printer();
  printer.open();
  const auto& files = machine_.files();
  if (source == Source::File && printer.isSpool(files.pathOf(setup_.inputFileName))) {
    throw console::DeviceError(kInputIsSpool, "open \"" + setup_.inputFileName + "\" as #1",
                               "while reading the input text file " + setup_.inputFileName);
  }
  if (isOn(setup_.fileOutput) && printer.isSpool(files.pathOf(setup_.outputFileName))) {
    throw console::DeviceError(kOutputIsSpool, "open \"" + setup_.outputFileName + "\" as #2",
                               "while writing the output text file " + setup_.outputFileName);
  }
}

bool PracticeProgram::personPacesRun() const {
  return isOn(setup_.speakerOutput) || isOn(setup_.keyboardResponse) || run_.savedSource == Source::Keyboard;
}

void PracticeProgram::endRun() {
  if (band_.conditions.any()) machine_.endBandConditions();
  machine_.setToneUrgency(console::ToneUrgency::Prompt);  // the menus' tests sound at once
  recorder_->runEnded();
  setup_.characterSource = run_.savedSource;
  run_.repeatsLeft = 0;
  if (isOn(setup_.printerOutput)) machine_.printOnPrinter("", console::Ending::NewLine);
  machine_.printer().close();
  // Everything the run wrote is on the disk while "Practice is over" waits for its key.
  if (machine_.files().isOpen(2)) machine_.files().flush(2);
  ENDLINES();
  run_.keyText.clear();
  machine_.waitKey();
  machine_.files().close(1);
  machine_.files().close(2);
}

void PracticeProgram::abandonRun(const console::DeviceError& error) {
  recorder_->runEnded();
  setup_.characterSource = run_.savedSource;
  run_.repeatsLeft = 0;
  machine_.sound(loop_.restFrequency, 0);  // nothing of the abandoned run goes on sounding
  machine_.printer().close();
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
