// ditdah2's key G: from the key to the menu drawn again, with the twenty-one files written into
// the scripted machine's temporary directory and every character echoed on the screen grid.
#include <benchmark/benchmark.h>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "generator/generator_program.h"

namespace {

void keyGToTheMenuAgain(benchmark::State& state) {
  console::ScriptedPlatform platform;
  console::Machine machine(platform);
  generator::GeneratorProgram program(machine);
  program.GENDEFAULTS();
  program.LOADPHRASES();
  for (auto _ : state) {
    platform.type("GQ");  // Q lets the menu return once it has been drawn again
    program.quitRequested = false;
    program.GENMENU();
    benchmark::DoNotOptimize(machine.screen().version());
  }
  state.SetLabel("21 files");
}

}  // namespace

BENCHMARK(keyGToTheMenuAgain)->Unit(benchmark::kMillisecond);
