// The text input and output file name screens and the directory view.
#include "console/failure_screens.h"
#include "practice/practice_program.h"
#include "practice/setupfiles/file_names.h"

namespace practice {

namespace {
// The answer of a name screen: the directory view, a new name, or the old name kept.
enum class NameAnswer { ViewDirectory, Done };

NameAnswer takeName(console::Machine& machine, const std::string& answer, std::string& name,
                    const char* role) {
  if (upperAscii(answer) == "V") return NameAnswer::ViewDirectory;
  if (isRefusedFileName(answer)) {
    // A setup file could not carry such a name back; say so rather than store it mangled.
    console::showFailureNotice(machine, console::kBadFileName,
                               std::string("while naming ") + role + " " + answer);
  } else if (auto accepted = acceptedFileName(answer)) {
    name = *accepted;
  }
  return NameAnswer::Done;
}

void drawNameScreen(console::Machine& machine, const std::string& title, const std::string& name) {
  using console::Ending;
  machine.resetWindow();
  machine.clearWindow();
  machine.printAt(4, 15, title + name, Ending::NewLine);
  machine.printAt(6, 15, "Enter 'V' to view the working directory.", Ending::NewLine);
  machine.moveCursor(9, 15);
}
}  // namespace

void PracticeProgram::ASKINPUTFILE() {
  for (;;) {
    setup_.characterSource = Source::File;
    drawNameScreen(machine_, "The current text input file name is ", setup_.inputFileName);
    const std::string answer = machine_.readLine("Enter the name of the text input file: ");
    if (takeName(machine_, answer, setup_.inputFileName, "the input text file") == NameAnswer::Done) return;
    VIEWDIRECTORY();
  }
}

void PracticeProgram::ASKOUTPUTFILE() {
  if (isOn(setup_.fileOutput)) {
    setup_.fileOutput = YesNo::No;
    return;
  }
  for (;;) {
    setup_.fileOutput = YesNo::Yes;
    drawNameScreen(machine_, "The current text output file name is ", setup_.outputFileName);
    const std::string answer = machine_.readLine("Enter the name of the text output file: ");
    if (takeName(machine_, answer, setup_.outputFileName, "the output text file") == NameAnswer::Done) return;
    VIEWDIRECTORY();
  }
}

void PracticeProgram::VIEWDIRECTORY() {
  machine_.resetWindow();
  machine_.clearWindow();
  machine_.moveCursor(1, 1);
  machine_.listDirectory("");
  // No new line after the notice, so the listing does not scroll away.
  machine_.printAt(25, 27, "Press any key to continue.");
  machine_.waitKey();
}

}  // namespace practice
