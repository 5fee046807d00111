// ditdah1: the Morse code practice program on the real terminal and sound card.
#include "console/command_line.h"
#include "console/real/process_start.h"
#include "practice/command_line.h"
#include "practice/start_practice.h"

int main(int argc, char** argv) {
  console::prepareProcess();  // before anything opens a descriptor
  // --help, --version, --render and --progress answer before the terminal or a sound device is
  // opened; --weak starts the program itself.
  if (const auto status =
          console::handleCommandLine(argc, argv, practice::practiceIdentity(), practice::practiceOptions())) {
    return *status;
  }
  practice::startPractice();
}
