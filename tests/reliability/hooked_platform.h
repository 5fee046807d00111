#pragma once
// The scripted platform with hooks for the reliability tests: a check before every key the
// program takes (the state then is what the previous key left), a fault that strikes at a
// chosen poll, and a step budget that turns a program that never waits into a failure
// instead of a test that never ends.

#include <functional>
#include <stdexcept>
#include <string>

#include "console/scripted_platform.h"

namespace reliability {

// A program that keeps running without taking keys or letting the clock reach an event.
struct StepBudgetExceeded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HookedPlatform final : public console::Platform {
 public:
  explicit HookedPlatform(console::ScriptedPlatform& inner) : inner_(inner) {}

  // Runs before a key is handed to the program, with the number of keys taken so far.
  std::function<void(size_t keysTaken)> beforeKey;
  // Runs at every poll without waiting, with the number of polls so far.
  std::function<void(size_t polls)> atPoll;
  // Asked for a key when the program waits for one and the script has none: a user who
  // answers what he sees. Nothing: the script has ended.
  std::function<std::optional<console::KeyString>()> keyWhenWaiting;
  // Runs at every platform call, with the number of calls so far (a signal can strike here).
  std::function<void(size_t steps)> atStep;
  size_t stepBudget = 5'000'000;
  // A run that sends until Esc, polled after the script's last key, would run for ever by
  // design: end the script there, as the user's last key would.
  bool endAtPollWithoutKeys = false;

  double now() override {
    step();
    return inner_.now();
  }
  std::optional<console::KeyString> readKey() override {
    step();
    auto key = inner_.readKey();
    if (key && beforeKey) beforeKey(keysTaken_);
    if (key) ++keysTaken_;
    return key;
  }
  void waitUntil(double deadline, bool wakeOnKey) override {
    step();
    if (wakeOnKey && keyWhenWaiting && inner_.keysLeft() == 0) {
      if (auto key = keyWhenWaiting()) inner_.key(*key, inner_.now());
    }
    inner_.waitUntil(deadline, wakeOnKey);
  }
  void pollWithoutWait() override {
    if (endAtPollWithoutKeys && inner_.keysLeft() == 0) {
      throw console::ScriptExhausted("the script ended during a run that sends until Esc");
    }
    inner_.pollWithoutWait();
    ++polls_;
    if (atPoll) atPoll(polls_);
  }
  void present(const console::ScreenGrid& grid) override { inner_.present(grid); }
  console::ToneSink& toneSink() override { return inner_.toneSink(); }
  std::string timeOfDay() override { return inner_.timeOfDay(); }
  std::filesystem::path workingDirectory() override { return inner_.workingDirectory(); }

  size_t keysTaken() const { return keysTaken_; }
  size_t steps() const { return steps_; }

 private:
  void step() {
    if (atStep) atStep(steps_ + 1);
    if (++steps_ > stepBudget) {
      throw StepBudgetExceeded("the program ran " + std::to_string(steps_) +
                               " platform steps without ending");
    }
  }

  console::ScriptedPlatform& inner_;
  size_t keysTaken_ = 0;
  size_t polls_ = 0;
  size_t steps_ = 0;
};

}  // namespace reliability
