/*
 * Runs one practice session on the real platform and ends the process with its result. Closing
 * notes are collected while the recorder and platform still exist, then printed to stderr once
 * both are gone.
 */
#include "practice/start_practice.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/machine.h"
#include "console/real/real_platform.h"
#include "console/real/sound/sound_output.h"
#include "practice/progress/course_command.h"
#include "practice/progress/progress_location.h"
#include "practice/progress/progress_recorder.h"

namespace practice {

void startPractice(const std::function<void(PracticeProgram&)>& prepare, const std::string& startNote,
                   int courseLesson) {
  std::string error;
  std::unique_ptr<console::Platform> platform =
      console::openRealPlatform(error, [] { return console::openSoundOutput(console::SoundUse::Tones); });
  if (!platform) {
    std::fprintf(stderr, "ditdah1: %s\n", error.c_str());
    console::endProcess(2);
  }
  // Stays empty when the environment yields no progress file; the run then goes unrecorded.
  std::optional<progress::ProgressRecorder> recorder;
  if (auto file = progress::progressFileFromEnvironment()) recorder.emplace(*file);
  int status = 0;
  int stopSignal = 0;
  try {
    // Machine and program live only inside this block, so they are destroyed before the recorder
    // and platform are reset below.
    console::Machine machine(*platform);
    PracticeProgram program(machine);
    if (recorder) program.setAnswerRecorder(*recorder);
    if (prepare) prepare(program);
    status = program.run();
  } catch (const console::SignalStop& stop) {
    stopSignal = stop.signal;
  }
  const std::string note = platform->toneSink().afterEndNote();
  const std::string logNote = platform->afterEndNote();
  if (recorder) recorder->runEnded();  // a run a stop signal cut short
  const std::string progressNote = recorder ? recorder->afterEndNote() : "";
  // Must be asked before the reset on the next line destroys the recorder.
  const bool coursed = recorder && recorder->keptRunFrom("COURSE");
  recorder.reset();  // closes the file, folding its log back in: the process ends without unwinding
  // The dereference relies on `coursed` implying a recorder, which was created only because this
  // same call gave a file.
  const std::string courseNote =
      coursed ? progress::courseAfterEndLine(*progress::progressFileFromEnvironment(), courseLesson) : "";
  platform.reset();  // restores the terminal
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  for (const std::string* line : {&startNote, &progressNote, &courseNote, &logNote}) {
    if (!line->empty()) std::fprintf(stderr, "%s\n", line->c_str());
  }
  // Comes first because `status` is still 0 after a signal stop and would report success.
  if (stopSignal != 0) console::endProcessBySignal(stopSignal);
  console::endProcess(status);
}

}  // namespace practice
