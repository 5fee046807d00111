/*
 * Plays one key sequence through a complete program and reduces the outcome to a message, or to
 * nothing when the run held. One template serves both programs: it fills the working directory,
 * builds machine, program and checker on the scripted platform, queues all the keys and lets the
 * program run until it returns or throws. The two public runners differ in the directory contents
 * and the checker, and the two alphabets say what their random sequences are drawn from.
 */
#include "reliability/exploration_runs.h"

#include <fstream>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "generator/generator_program.h"
#include "practice/practice_program.h"
#include "reliability/hooked_platform.h"
#include "reliability/invariant_checks.h"

namespace fs = std::filesystem;

namespace reliability {

namespace {
// Most sequences are short; this many steps is far beyond any of them.
constexpr size_t kStepBudget = 3'000'000;

// Flattens the actions into one stream of keys; the program gets no trace of where an action
// ended.
void script(console::ScriptedPlatform& platform, const Sequence& sequence) {
  for (const auto& action : sequence) {
    for (const auto& key : action) platform.key(key);
  }
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What a user's working directory may hold: a text to practise with, a directory, and a
// setup file that is not ours.
void furnish(const fs::path& directory) {
  writeFile(directory / "QSO-1.TXT", "CQ CQ DE DL1ABC DL1ABC K");
  writeFile(directory / "TEXT.TXT",
            std::string("vvv = the quick, brown fox? 73 de ab1cd\r\n\x01\x1b[31m\x80\xfe\tend"));
  writeFile(directory / "OTHER.CFG", "\"SOMEPROG\",\"1.0\"\r\n");
  fs::create_directory(directory / "ADIR");
}

template <typename Program, typename Checker>
std::optional<std::string> runSequence(
    const Sequence& sequence, const std::function<void(const fs::path&)>& prepare,
    const std::function<Checker(Program&, console::Machine&)>& makeChecker) {
  console::ScriptedPlatform scripted;
  prepare(scripted.workingDirectory());
  HookedPlatform platform(scripted);
  platform.stepBudget = kStepBudget;
  platform.endAtPollWithoutKeys = true;
  console::Machine machine(platform);
  Program program(machine);
  Checker checker = makeChecker(program, machine);
  platform.beforeKey = [&](size_t) { checker.check(); };
  script(scripted, sequence);
  try {
    const int status = program.run();
    if (status != 0) {
      return "the program ended with status " + std::to_string(status) + ":\n" + machine.screen().rowText(10);
    }
    // The hook checks before a key, so what the program did after its last key is checked here.
    checker.check();
  } catch (const console::ScriptExhausted&) {
    // The end of the sequence; what it left must hold too.
    try {
      // This check needs a try of its own: an exception thrown inside a handler is not caught by
      // the handlers beside it and would leave the function.
      checker.check();
    } catch (const InvariantBroken& error) {
      return std::string("at the end: ") + error.what();
    }
  } catch (const InvariantBroken& error) {
    return std::string(error.what()) + " (after " + std::to_string(platform.keysTaken()) + " keys)";
  } catch (const StepBudgetExceeded& error) {
    return std::string("hang: ") + error.what();
  } catch (const console::DeviceError& error) {
    return "an unmended failure: " + error.message() + " at " + error.where();
  } catch (const std::exception& error) {
    // Handlers are tried in order, so this general one stands last; further up it would take
    // derived exceptions away from the more exact messages.
    return std::string("an exception escaped the program: ") + error.what();
  }
  return std::nullopt;
}
}  // namespace

KeyAlphabet practiceAlphabet() {
  KeyAlphabet alphabet;
  alphabet.menuKeys = "LDRSTFPKICEGMOVNYHAB";
  alphabet.rareKeys = "Q";
  // Beside names that furnish() creates, the list holds paths into a missing and an existing
  // directory, quotes, commas, outer blanks and a name of 300 characters.
  alphabet.lines = {
      "",
      "V",
      "A.CFG",
      "b.cfg",
      "MY SETUP.CFG",
      "TEXT.TXT",
      "QSO-1.TXT",
      "OUT.TXT",
      "OTHER.CFG",
      "ADIR",
      "NOSUCH/X.CFG",
      "ADIR/IN.CFG",
      "A,B",
      "X",
      "Q\"X",
      "  SPACED.TXT  ",
      "LPT1.PRN",
      "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.TXT",
      std::string(300, 'N'),
      "ABC",
      "AA",
      "!!",
      "E",
      "ET",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
      "\"\"",
      "cq, dx",
  };
  return alphabet;
}

KeyAlphabet generatorAlphabet() {
  KeyAlphabet alphabet;
  alphabet.menuKeys = "GHXE";
  alphabet.rareKeys = "Q";
  alphabet.lineWeight = 0;
  // The weights now sum to 96, so the rare draw gives Q about once in 48 actions, against once in
  // 104 with the practice weights.
  alphabet.rareWeight = 2;
  return alphabet;
}

std::optional<std::string> runPracticeSequence(const Sequence& sequence, ScreenTally* tally) {
  // The first callback fills this and the second reads it. runSequence() calls them in that order,
  // with the program not yet running, so the checker gets the files as they were at the start.
  FileContents fixture;
  return runSequence<practice::PracticeProgram, PracticeChecker>(
      sequence,
      [&](const fs::path& directory) {
        furnish(directory);
        fixture = readTopLevelFiles(directory);
      },
      [&](practice::PracticeProgram& program, console::Machine& machine) {
        PracticeChecker checker(program, machine, fixture);
        checker.tally = tally;
        return checker;
      });
}

std::optional<std::string> runGeneratorSequence(const Sequence& sequence) {
  return runSequence<generator::GeneratorProgram, GeneratorChecker>(
      sequence, [](const fs::path&) {},
      [](generator::GeneratorProgram& program, console::Machine& machine) {
        return GeneratorChecker(program, machine);
      });
}

}  // namespace reliability
