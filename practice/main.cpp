// ditdah1: the Morse code practice program on the real terminal and sound card.
#include <cstdio>
#include <memory>
#include <string>

#include "console/machine.h"
#include "console/real/real_platform.h"
#include "practice/command_line.h"
#include "practice/practice_program.h"

int main(int argc, char** argv) {
  // --help, --version and --render answer before the terminal or a sound device is opened.
  practice::BandChoice band;
  if (const auto status = practice::handlePracticeCommandLine(argc, argv, band)) return *status;

  std::string error;
  std::unique_ptr<console::Platform> platform = console::openRealPlatform(error);
  if (!platform) {
    std::fprintf(stderr, "ditdah1: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  int stopSignal = 0;
  try {
    console::Machine machine(*platform);
    practice::PracticeProgram program(machine);
    program.setBandChoice(band);
    status = program.run();
  } catch (const console::SignalStop& stop) {
    stopSignal = stop.signal;
  }
  const std::string note = platform->toneSink().afterEndNote();
  platform.reset();  // restores the terminal
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  if (stopSignal != 0) console::endProcessBySignal(stopSignal);
  console::endProcess(status);
}
