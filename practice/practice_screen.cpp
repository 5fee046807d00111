// The frame of a practice run: what is practised and how fast at the top, the keys at the
// bottom, the scrolling practice window between them, and the score line of keyboard
// response mode. The header also opens the run's text files, since it knows the source and
// the outputs.
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr int kWindowTop = 9;
constexpr int kWindowBottomWithScore = 22;
const char* const kInputRole = "the input text file";
const char* const kOutputRole = "the output text file";
const char* const kSameFileMessage = "The output text file is the input text file; choose another name.";
}  // namespace

void PracticeProgram::PRACTICEHEADER() {
  auto& files = machine_.files();
  const SourceWord& source = setup_.characterSource;
  if (source == Source::File) {
    machine_.printAt(2, 19, "Characters are being read from " + setup_.inputFileName);
    // A missing file is refused ("File not found"): creating it would leave an empty file
    // behind for every mistyped name.
    files.open(setup_.inputFileName, 1, console::Access::Input, kInputRole);
  } else if (source == Source::Group) {
    machine_.printAt(2, 7, "Characters are being generated at random from the selected group(s).");
  } else if (source == Source::Keyboard) {
    machine_.printAt(2, 30, "Type a character. ");
  } else if (source == Source::Random) {
    machine_.printAt(2, 8, "Characters are being generated at random from the entire library.");
  }

  if (isOn(setup_.fileOutput)) {
    machine_.printAt(3, 19, "Characters are being sent to   " + setup_.outputFileName);
    // Emptying the output must never destroy the text the run is about to read.
    if (source == Source::File && files.sameFile(setup_.inputFileName, setup_.outputFileName)) {
      throw console::DeviceError(kSameFileMessage, "open \"" + setup_.outputFileName + "\" as #2",
                                 std::string("while writing ") + kOutputRole + " " + setup_.outputFileName);
    }
    files.open(setup_.outputFileName, 2, console::Access::Replaced, kOutputRole);
  }

  machine_.printAt(5, 10, "Element rate: ");
  machine_.printNumber(setup_.elementRate);
  machine_.print("wpm   Pause rate: ");
  machine_.printNumber(setup_.pauseRate);
  machine_.print("wpm   Pitch: ");
  machine_.printNumber(setup_.toneFrequency);
  machine_.print("Hz");

  if (isOn(setup_.keyboardResponse)) {
    machine_.printAt(23, 20, "Press Tab to hear the character again.");
  }
  machine_.printAt(24, 30, "Press Esc to exit.");
}

void PracticeProgram::UPDATESCORE() {
  run_.tally();
  run_.savedRow = machine_.cursorRow();
  run_.savedColumn = machine_.cursorColumn();

  machine_.resetWindow();
  machine_.printAt(7, 10, "Total characters so far: ");
  machine_.printFormatted("#####", static_cast<double>(run_.responses));
  machine_.print("     Accuracy: ");
  machine_.printFormatted("###.#", static_cast<double>(run_.accuracy));

  machine_.setWindow(kWindowTop, kWindowBottomWithScore);
  if (run_.savedColumn > console::kColumns) {
    // The last character filled column 80: the next one belongs at the start of the next row.
    machine_.moveCursor(run_.savedRow, 1);
    machine_.print("", console::Ending::NewLine);
  } else {
    machine_.moveCursor(run_.savedRow, run_.savedColumn);
  }
}

void PracticeProgram::ENDLINES() {
  machine_.resetWindow();
  machine_.printAt(23, 1, std::string(78, ' '), console::Ending::NewLine);
  // A user who heard the sound stop must not think the run was silent by design.
  if (const console::SoundSilences silences = machine_.soundSilences();
      silences.count > run_.silencesAtStart) {
    const std::string note = "The sound went silent during this run (" + silences.lastReason + ").";
    machine_.printAt(23, 1, note.substr(0, 78));
  }
  machine_.printAt(24, 20, "Practice is over: press any key to continue.", console::Ending::NewLine);
}

}  // namespace practice
