// ditdah1: the Morse code practice program on the real terminal and sound card.
#include "console/real/process_start.h"
#include "practice/command_line.h"
#include "practice/start_practice.h"

int main(int argc, char** argv) {
  console::prepareProcess();  // before anything opens a descriptor
  // --help, --version, --render and --progress answer before the terminal or a sound device is
  // opened; --weak, --course and the band conditions shape the program that starts.
  practice::PracticeStart start;
  if (const auto status = practice::handlePracticeCommandLine(argc, argv, start)) return *status;
  practice::startPractice(
      [&start](practice::PracticeProgram& program) {
        program.setBandChoice(start.band);
        if (start.setupChanges) program.setStartUpChanges(start.setupChanges);
        program.setRecordedRuns(start.recordedSource, start.recordedCharacters, start.bandText);
        program.setIntroductions(start.introductions);
      },
      start.note, start.courseLesson);
}
