// CPU cost of a practice run per character on the scripted machine: drawing, the screen,
// the tone queue and, in the second case, the printer spool and the output text file. The
// scripted clock jumps over every wait, so what is measured is the program's own work.
#include <benchmark/benchmark.h>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"

namespace {

constexpr int kCharacters = 720;  // ten lines of twelve groups

void practiceRun(benchmark::State& state, bool allOutputs) {
  for (auto _ : state) {
    state.PauseTiming();
    console::ScriptedPlatform platform;
    console::Machine machine(platform);
    practice::PracticeProgram program(machine);
    program.SETDEFAULTS();
    program.LOADTABLE();
    program.setup.characterLimit = kCharacters;
    if (allOutputs) {
      program.setup.printerOutput = "YES";
      program.setup.fileOutput = "YES";
    }
    program.SETTIMING();
    platform.type(" ", 1e6);  // leaves the end lines
    state.ResumeTiming();
    program.MORSELOOP();
    benchmark::DoNotOptimize(platform.tones.segments.size());
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PracticeRunPerCharacter(benchmark::State& state) { practiceRun(state, false); }
void BM_PracticeRunAllOutputsPerCharacter(benchmark::State& state) { practiceRun(state, true); }

}  // namespace

BENCHMARK(BM_PracticeRunPerCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PracticeRunAllOutputsPerCharacter)->Unit(benchmark::kMillisecond);
