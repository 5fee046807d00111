// A long practice run on the scripted machine: keyboard response mode, answers right and
// wrong at random, well over 100,000 characters. The score, the repetitions of every missed
// character and the screen must stay right all the way, and the memory in use must not grow.
#include <gtest/gtest.h>
#include <malloc.h>

#include <random>

#include "console/machine.h"
#include "console/number_format.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"
#include "reliability/hooked_platform.h"
#include "reliability/invariant_checks.h"

namespace {

size_t bytesInUse() { return mallinfo2().uordblks; }

TEST(Soak, ALongKeyboardResponseRunKeepsScoreRepetitionsScreenAndMemory) {
  const size_t answersWanted = 100'000;
  console::ScriptedPlatform scripted;
  reliability::HookedPlatform platform(scripted);
  console::Machine machine(platform);
  practice::PracticeProgram program(machine);
  platform.stepBudget = SIZE_MAX;
  program.SETDEFAULTS();
  program.LOADTABLE();
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().videoDisplay = practice::Display::Missed;
  program.setup().repeatMissed = 3;
  program.SETTIMING();

  std::mt19937 rng(73);
  size_t answers = 0;
  std::int64_t hits = 0;
  std::int64_t misses = 0;
  // The character a miss must bring back, and how many more times.
  std::string repeating;
  int repeatsDue = 0;
  size_t repeatFaults = 0;
  size_t memoryAtTenth = 0;
  size_t screenChecks = 0;

  platform.keyWhenWaiting = [&]() -> std::optional<console::KeyString> {
    if (answers == answersWanted) return console::KeyString(1, console::kEsc);  // and after the end lines
    const std::string& sent = program.loop().currentChar;
    const auto roll = rng() % 100;
    if (roll < 5) return console::KeyString(1, console::kTab);  // hear it again: no answer yet
    if (repeatsDue > 0) {
      if (sent != repeating) ++repeatFaults;
      --repeatsDue;
    }
    ++answers;
    console::KeyString key = sent;
    if (roll < 20) {
      key = roll < 10 ? console::scanKey(59) : console::KeyString(1, sent == "E" ? 'T' : 'E');
      ++misses;
      repeating = sent;
      repeatsDue = program.setup().repeatMissed;
    } else {
      ++hits;
    }
    if (answers % 10'000 == 0) {
      reliability::checkScreen(machine.screen());
      ++screenChecks;
      scripted.tones.segments.clear();  // the recorder's own memory, not the program's
      scripted.tones.stops.clear();
      if (answers == answersWanted / 10) memoryAtTenth = bytesInUse();
    }
    return key;
  };
  program.MORSELOOP();
  EXPECT_EQ(answers, answersWanted);
  EXPECT_EQ(program.runState().hits, hits);
  EXPECT_EQ(program.runState().misses, misses);
  EXPECT_EQ(repeatFaults, 0u);
  EXPECT_EQ(program.setup().characterSource, practice::Source::Random);
  EXPECT_EQ(screenChecks, 10u);
  const auto& screen = machine.screen();
  EXPECT_EQ(screen.rowText(7).substr(9, 25), "Total characters so far: ");
  // Past 99,999 the five places overflow the way the format does it: a % and all the digits.
  const std::string total = console::formatted("#####", static_cast<double>(hits + misses));
  EXPECT_EQ(total, "%100000");
  EXPECT_EQ(screen.rowText(7).substr(34, total.size()), total);
  EXPECT_NE(screen.rowText(24).find("Practice is over"), std::string::npos);
  reliability::checkScreen(screen);
#if !defined(__SANITIZE_ADDRESS__)
  // Nothing a run keeps grows with its length: a few kilobytes of slack for the allocator.
  EXPECT_LT(bytesInUse(), memoryAtTenth + std::size_t{16} * 1024)
      << "in use at a tenth " << memoryAtTenth << ", at the end " << bytesInUse();
#endif
  std::printf("soak: %zu answers (%lld hits, %lld misses), %.0f s of practice in scripted time\n", answers,
              static_cast<long long>(hits), static_cast<long long>(misses), scripted.now());
}

}  // namespace
