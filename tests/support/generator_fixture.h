#pragma once
// ditdah2 on the scripted machine, and a scripted random sequence for its draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "generator/generator_program.h"
#include "support/machine_view.h"

namespace testing_support {

// Random values chosen to give draw results: choose(k, n) is the value for which
// INT(value x n) + 1 is k. Drawing past the end fails the test.
class ScriptedRandom {
 public:
  ScriptedRandom& choose(int k, int n) {
    values_.push_back((static_cast<float>(k) - 0.5f) / static_cast<float>(n));
    return *this;
  }
  ScriptedRandom& value(float v) {
    values_.push_back(v);
    return *this;
  }
  // A call sign: format, prefix position, digit, then the suffix letters.
  ScriptedRandom& call(int format, int prefixPosition, int digit, const std::string& letters) {
    choose(format, 5).choose(prefixPosition, 7).choose(digit + 1, 10);
    for (char letter : letters) choose(letter - 'A' + 1, 26);
    return *this;
  }
  float next() {
    if (used_ >= values_.size()) {
      ADD_FAILURE() << "drew more random values than scripted (" << values_.size() << ")";
      return 0.0f;
    }
    return values_[used_++];
  }
  size_t used() const { return used_; }
  size_t size() const { return values_.size(); }

 private:
  std::vector<float> values_;
  size_t used_ = 0;
};

}  // namespace testing_support

// One program on its own scripted machine and working directory.
struct GeneratorSession : testing_support::MachineView<GeneratorSession> {
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  generator::GeneratorProgram program{machine};
  testing_support::ScriptedRandom script;

  // The state after start-up: defaults set, tables loaded.
  void startUp() {
    program.GENDEFAULTS();
    program.LOADPHRASES();
  }
  // Makes every draw come from `script`.
  void useScript() {
    program.useRandomSource([this] { return script.next(); });
  }
  // Composes one QSO text into two scratch files and returns it (both files must agree).
  std::string composeOne() {
    auto& files = machine.files();
    files.open("SPECIAL.TMP", 1, console::Access::Replaced);
    files.open("PRACTICE.TMP", 2, console::Access::Replaced);
    program.qsoFileName = "PRACTICE.TMP";
    program.COMPOSEQSO();
    files.closeAll();
    std::string text = readFile("PRACTICE.TMP");
    EXPECT_EQ(readFile("SPECIAL.TMP"), text);
    return text;
  }
  // Runs the program on the scripted keys until it ends or waits for a key the script lacks.
  // Returns the exit status, or -1 when it was left waiting.
  int runKeys(const std::string& keys) {
    platform.type(keys);
    try {
      return program.run();
    } catch (const console::ScriptExhausted&) {
      return -1;
    }
  }

  static std::string qsoName(int n) { return "QSO-" + std::to_string(n) + ".TXT"; }
  // QSO-1.TXT to QSO-20.TXT joined in order.
  std::string joinedPracticeFiles() const {
    std::string all;
    for (int n = 1; n <= 20; ++n) all += readFile(qsoName(n));
    return all;
  }
};

class GeneratorFixture : public ::testing::Test, public GeneratorSession {};
