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
  const std::string& source = setup.characterSource;
  if (source == "FILE") {
    machine_.moveCursor(2, 19);
    machine_.print("Characters are being read from " + setup.inputFileName);
    // A missing file is refused ("File not found"): creating it would leave an empty file
    // behind for every mistyped name.
    files.open(setup.inputFileName, 1, console::Access::Input, kInputRole);
  } else if (source == "GROUP") {
    machine_.moveCursor(2, 7);
    machine_.print("Characters are being generated at random from the selected group(s).");
  } else if (source == "KEYBOARD") {
    machine_.moveCursor(2, 30);
    machine_.print("Type a character. ");
  } else if (source == "RANDOM") {
    machine_.moveCursor(2, 8);
    machine_.print("Characters are being generated at random from the entire library.");
  }

  if (isOn(setup.fileOutput)) {
    machine_.moveCursor(3, 19);
    machine_.print("Characters are being sent to   " + setup.outputFileName);
    // Emptying the output must never destroy the text the run is about to read.
    if (source == "FILE" && files.sameFile(setup.inputFileName, setup.outputFileName)) {
      throw console::DeviceError(kSameFileMessage, "open \"" + setup.outputFileName + "\" as #2",
                                 std::string("while writing ") + kOutputRole + " " + setup.outputFileName);
    }
    files.open(setup.outputFileName, 2, console::Access::Replaced, kOutputRole);
  }

  machine_.moveCursor(5, 10);
  machine_.print("Element rate: ");
  machine_.printNumber(setup.elementRate);
  machine_.print("wpm   Pause rate: ");
  machine_.printNumber(setup.pauseRate);
  machine_.print("wpm   Pitch: ");
  machine_.printNumber(setup.toneFrequency);
  machine_.print("Hz");

  if (isOn(setup.keyboardResponse)) {
    machine_.moveCursor(23, 20);
    machine_.print("Press Tab to hear the character again.");
  }
  machine_.moveCursor(24, 30);
  machine_.print("Press Esc to exit.");
}

void PracticeProgram::UPDATESCORE() {
  responses = static_cast<std::int64_t>(misses) + hits;
  accuracy = static_cast<float>(hits) / static_cast<float>(responses) * 100;
  savedRow = machine_.cursorRow();
  savedColumn = machine_.cursorColumn();

  machine_.resetWindow();
  machine_.moveCursor(7, 10);
  machine_.print("Total characters so far: ");
  machine_.printFormatted("#####", static_cast<double>(responses));
  machine_.print("     Accuracy: ");
  machine_.printFormatted("###.#", static_cast<double>(accuracy));

  machine_.setWindow(kWindowTop, kWindowBottomWithScore);
  if (savedColumn > console::kColumns) {
    // The last character filled column 80: the next one belongs at the start of the next row.
    machine_.moveCursor(savedRow, 1);
    machine_.print("", console::Ending::NewLine);
  } else {
    machine_.moveCursor(savedRow, savedColumn);
  }
}

void PracticeProgram::ENDLINES() {
  machine_.resetWindow();
  machine_.moveCursor(23, 1);
  machine_.print(std::string(78, ' '), console::Ending::NewLine);
  machine_.moveCursor(24, 20);
  machine_.print("Practice is over: press any key to continue.", console::Ending::NewLine);
}

}  // namespace practice
