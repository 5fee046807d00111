#pragma once
// ditdah1's command line: what --help and --version say, the table of its options, and what
// they ask for: a render, the progress report, or the practice program in the chosen band
// conditions (with the weakest characters to drill, for --weak).

#include <functional>
#include <optional>

#include "console/command_line.h"
#include "practice/band_choice.h"
#include "practice/setup.h"

namespace practice {

console::ProgramIdentity practiceIdentity();

// How the full-screen program is to start: its band conditions, and changes to its start-up
// setup.
struct PracticeStart {
  BandChoice band;
  std::function<void(Setup&)> setupChanges;
  // How runs are kept (PracticeProgram::setRecordedRuns): WEAK or COURSE for the groups those
  // options chose, and the band conditions as given ("noise -10, filter 500").
  std::string recordedSource;
  std::string recordedCharacters;
  std::string bandText;
  std::string introductions;  // the course's characters not heard yet
  std::string note;           // for after the program's end
  int courseLesson = 0;       // the course's lesson at the start (0: no course)
};

// Nothing when the practice program is to start (as `start` says), else the exit status to
// end with at once.
std::optional<int> handlePracticeCommandLine(int argc, char** argv, PracticeStart& start);

}  // namespace practice
