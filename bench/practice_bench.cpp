// CPU cost of a practice run per character on the scripted machine: drawing, the screen,
// the tone queue and, in the second case, the printer spool and the output text file. The
// scripted clock jumps over every wait, so what is measured is the program's own work.
#include <benchmark/benchmark.h>

#include <fstream>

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
    program.setup().characterLimit = kCharacters;
    if (allOutputs) {
      program.setup().printerOutput = practice::YesNo::Yes;
      program.setup().fileOutput = practice::YesNo::Yes;
    }
    program.SETTIMING();
    platform.type(" ", 1e6);  // leaves the end lines
    state.ResumeTiming();
    program.MORSELOOP();
    benchmark::DoNotOptimize(platform.tones.segments.size());
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

// A UTF-8 text file to the output text file: with the speaker on every character is handed to
// the system at once (the run is paced, a write per character); with it off the file is
// buffered and the run goes as fast as the program can.
void fileRun(benchmark::State& state, bool speaker) {
  std::string text;
  while (text.size() < 20000) text += "CQ CQ DE CAF\u00c9 \u2013 DON\u2019T = 73 ? ";
  for (auto _ : state) {
    state.PauseTiming();
    console::ScriptedPlatform platform;
    std::ofstream(platform.workingDirectory() / "QSO-1.TXT", std::ios::binary) << text;
    console::Machine machine(platform);
    practice::PracticeProgram program(machine);
    program.SETDEFAULTS();
    program.LOADTABLE();
    program.setup().characterSource = practice::Source::File;
    program.setup().fileOutput = practice::YesNo::Yes;
    program.setup().speakerOutput = practice::yesNo(speaker);
    program.SETTIMING();
    platform.type(" ", 1e6);  // leaves the end lines
    state.ResumeTiming();
    program.MORSELOOP();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_PracticeRunPerCharacter(benchmark::State& state) { practiceRun(state, false); }
void BM_FileRunWrittenThroughPerByte(benchmark::State& state) { fileRun(state, true); }
void BM_FileRunUnpacedPerByte(benchmark::State& state) { fileRun(state, false); }
void BM_PracticeRunAllOutputsPerCharacter(benchmark::State& state) { practiceRun(state, true); }

}  // namespace

BENCHMARK(BM_PracticeRunPerCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PracticeRunAllOutputsPerCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRunWrittenThroughPerByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRunUnpacedPerByte)->Unit(benchmark::kMillisecond);
