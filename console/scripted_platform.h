#pragma once
// The scripted platform of the tests: a manual clock that moves only when the program waits
// (straight to the next event), a key script whose keys can be due at given times, a
// recorder of every tone, and a temporary working directory removed afterwards.

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/band/band_processor.h"
#include "console/platform.h"

namespace console {

// Thrown when the program would wait for ever: the script has no key left and nothing else
// can happen. A test that sees it has found a hang. Also a runtime_error, so that a test that
// did not expect it prints why.
struct ScriptExhausted : ControlFlow, std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ToneRecorder final : public ToneSink {
 public:
  struct Stop {
    double at;
    size_t segmentsBefore;
  };
  void play(const ToneSegment& segment) override {
    segments.push_back(segment);
    urgencies.push_back(urgency);
  }
  void stop(double at) override { stops.push_back(Stop{at, segments.size()}); }
  void setUrgency(ToneUrgency wanted) override { urgency = wanted; }
  // A span of band conditions: when it started and ended (ended < 0 while it lasts), and
  // whether its factory built a receiver.
  struct BandSpan {
    double started;
    double ended;
    bool built;
  };
  void startBand(const ReceiverFactory& make, double at) override {
    bands.push_back({at, -1, make(8000) != nullptr});
  }
  void endBand(double at) override {
    if (!bands.empty() && bands.back().ended < 0) bands.back().ended = at;
  }
  SoundSilences silences() const override {
    return segments.size() >= silentFromSegment ? silenced : SoundSilences{};
  }
  // The sound goes silent, as `silenced` says, once this many segments have come.
  size_t silentFromSegment = static_cast<size_t>(-1);
  SoundSilences silenced{1, "the sound server went away"};
  std::vector<ToneSegment> segments;
  ToneUrgency urgency = ToneUrgency::Prompt;
  std::vector<ToneUrgency> urgencies;  // in force when each segment came
  std::vector<Stop> stops;
  std::vector<BandSpan> bands;
};

class ScriptedPlatform final : public Platform {
 public:
  ScriptedPlatform();
  ~ScriptedPlatform() override;
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // Each character of `keys` is one key, available from `at` seconds (default: at once,
  // after the keys already scripted).
  void type(std::string_view keys, double at = 0);
  void key(KeyString key, double at = 0);
  size_t keysLeft() const { return keys_.size(); }
  // The clock starts at this time of day (seconds after midnight).
  void setStartTimeOfDay(int secondsAfterMidnight) { startTimeOfDay_ = secondsAfterMidnight; }
  void advance(double seconds) { now_ += seconds; }
  // As Ctrl-Z and `fg` would: the process was stopped at `at` (the sound with it) and goes on
  // `seconds` later, which the program learns at its next wait.
  void stopProcess(double at, double seconds) {
    tones.stop(at);
    now_ = at + seconds;
    stoppedAt_ = at;
  }
  std::optional<double> takeResumed() override { return std::exchange(stoppedAt_, std::nullopt); }

  double now() override { return now_; }
  std::optional<KeyString> readKey() override;
  void waitUntil(double deadline, bool wakeOnKey) override;
  void pollWithoutWait() override;
  void present(const ScreenGrid&) override {}
  ToneSink& toneSink() override { return tones; }
  std::string timeOfDay() override;
  std::filesystem::path workingDirectory() override { return directory_; }
  double toneGrace(ToneUrgency urgency) const override {
    return urgency == ToneUrgency::Prompt ? promptGrace : relaxedGrace;
  }

  ToneRecorder tones;
  // How late a tone may be queued and still join the one before (none unless a test says).
  double promptGrace = 0;
  double relaxedGrace = 0;

 private:
  struct ScriptedKey {
    KeyString key;
    double due;
  };
  std::deque<ScriptedKey> keys_;
  std::filesystem::path directory_;
  double now_ = 0;
  std::optional<double> stoppedAt_;
  // How far one poll without waiting moves the clock.
  static constexpr double kPollStep = 0.0005;
  double horizon_ = 30.0 * 24 * 3600;  // no test runs longer than a month of scripted time
  int startTimeOfDay_ = 10 * 3600 + 15 * 60 + 7;
};

}  // namespace console
