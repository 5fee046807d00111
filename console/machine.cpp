/*
 * Ties the screen grid, keyboard, timer and tone queue to one Platform, and decides when each gets
 * its turn. Blocking calls go through waitUntil, which draws pending changes, sleeps no longer
 * than the timer allows, then services the timer. Timer handlers therefore run on the stack of
 * whoever waits or polls, inside waitKey, pollKey or sound.
 */
#include "console/machine.h"

#include <algorithm>
#include <cmath>

#include "console/directory_listing.h"
#include "console/number_format.h"

namespace console {

namespace {
// During a run that never waits the screen is drawn at most this often.
constexpr double kRefreshInterval = 0.030;
constexpr float kLongestTone = 65535.0f;
}  // namespace

Machine::Machine(Platform& platform)
    : platform_(platform),
      files_(platform.workingDirectory()),
      printer_(platform.workingDirectory()),
      tones_(platform.toneSink(), platform.toneGrace(ToneUrgency::Prompt)) {}

void Machine::printNumber(long long value, Ending ending) { grid_.print(printedNumber(value), ending); }

void Machine::printFormatted(const std::string& pattern, double value, Ending ending) {
  grid_.print(formatted(pattern, value), ending);
}

// The grid's version is compared with the last one drawn. A throttled call 10 ms after a drawing
// returns without recording the version, so a later call still shows the change.
void Machine::presentIfChanged(bool throttled) {
  if (grid_.version() == presentedVersion_) return;
  const double now = platform_.now();
  if (throttled && now - presentedAt_ < kRefreshInterval) return;
  platform_.present(grid_);
  presentedVersion_ = grid_.version();
  presentedAt_ = now;
}

void Machine::refresh() { presentIfChanged(false); }

void Machine::waitUntil(double deadline, bool wakeOnKey) {
  presentIfChanged(false);
  // With a deadline 5 s away and the timer due in 2 s, this sleeps about 2 s; callers must loop
  // until their own condition holds.
  platform_.waitUntil(std::min(deadline, timer_.nextFiring()), wakeOnKey);
  resendAfterStop();
  timer_.service(platform_.now());
}

void Machine::resendAfterStop() {
  if (const std::optional<double> stoppedAt = platform_.takeResumed()) {
    tones_.resend(*stoppedAt, platform_.now());
  }
}

KeyString Machine::pollKey() {
  timer_.service(platform_.now());
  platform_.pollWithoutWait();
  presentIfChanged(true);
  resendAfterStop();
  return platform_.readKey().value_or(KeyString{});
}

KeyString Machine::waitKey() {
  for (;;) {
    timer_.service(platform_.now());
    if (auto key = platform_.readKey()) return *key;
    waitUntil(kForever, true);
  }
}

void Machine::armTimer(long long seconds, std::function<void()> handler) {
  // Refused before arming, so a timer already set keeps running.
  if (seconds <= 0) throw DeviceError(kIllegalFunctionCall, "arm timer");
  timer_.arm(seconds, std::move(handler), platform_.now());
}

void Machine::sound(int frequency, float ticks) {
  // Every tone of a run comes through here: the text naming the call is built only for a refusal.
  if (frequency < 37 || frequency > kRestFrequency || !std::isfinite(ticks) || ticks < 0 ||
      ticks > kLongestTone) {
    throw DeviceError(kIllegalFunctionCall,
                      "sound " + std::to_string(frequency) + ", " + std::to_string(ticks));
  }
  // A zero length stops the sound at once, without waiting for room in the queue.
  if (ticks == 0) {
    tones_.stop(platform_.now());
    return;
  }
  // A stop of the process (Ctrl-Z) may come in any wait: the character it cut short goes
  // first, again whole.
  for (resendAfterStop(); platform_.now() < tones_.readyAt(); resendAfterStop()) {
    // Keys do not end this wait. readyAt() is asked again on each pass because a resend or a timer
    // handler may have queued tones.
    waitUntil(tones_.readyAt(), false);
  }
  tones_.queue(frequency, ticks, platform_.now());
}

void Machine::listDirectory(const std::string& pattern) {
  const auto directory = files_.workingDirectory();
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(directory, ec).lexically_normal();
  std::string path = (ec ? directory : absolute).string();
  // "/home/" loses its slash, while the root "/" stays.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  grid_.print(nameCells(path), Ending::NewLine);
  for (const auto& line : directoryLines(readDirectory(directory, pattern))) {
    grid_.print(line, Ending::NewLine);
  }
  grid_.print(printedNumber(static_cast<long long>(freeBytes(directory))));
  grid_.print("Bytes free", Ending::NewLine);
}

}  // namespace console
