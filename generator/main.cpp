// ditdah2: the QSO practice file generator on the real terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "console/machine.h"
#include "console/real/process_start.h"
#include "console/real/real_platform.h"
#include "generator/command_line.h"
#include "generator/generator_program.h"

int main(int argc, char** argv) {
  console::prepareProcess();  // before anything opens a descriptor
  if (const auto status = console::handleCommandLine(argc, argv, generator::generatorIdentity())) {
    return *status;
  }

  std::string error;
  std::unique_ptr<console::Platform> platform = console::openRealPlatform(error);
  if (!platform) {
    std::fprintf(stderr, "ditdah2: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  int stopSignal = 0;
  try {
    console::Machine machine(*platform);
    generator::GeneratorProgram program(machine);
    status = program.run();
  } catch (const console::SignalStop& stop) {
    stopSignal = stop.signal;
  }
  // No note about the sound card: this program never sounds a tone.
  const std::string logNote = platform->afterEndNote();
  platform.reset();  // restores the terminal
  if (!logNote.empty()) std::fprintf(stderr, "%s\n", logNote.c_str());
  if (stopSignal != 0) console::endProcessBySignal(stopSignal);
  console::endProcess(status);
}
