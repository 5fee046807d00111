/*
 * Runs a program against a clock held in a number, with no real waiting. Scripted keys queue up
 * with due times; readKey hands out the front one once the clock has reached it, and waitUntil
 * moves the clock to the deadline or the next key. Waits past the horizon throw, which ends a hung
 * program.
 */
#include "console/scripted_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {

ScriptedPlatform::ScriptedPlatform() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ditdah-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test directory");
  // mkdtemp has replaced the X's inside the string, so it now holds the real name.
  directory_ = pattern;
}

ScriptedPlatform::~ScriptedPlatform() {
  std::error_code ec;
  std::filesystem::remove_all(directory_, ec);
}

void ScriptedPlatform::type(std::string_view keys, double at) {
  for (char ch : keys) key(KeyString(1, ch), at);
}

void ScriptedPlatform::key(KeyString key, double at) {
  // A key is due no earlier than the one before it, so the front is the earliest: times 5 and then
  // 0 both become 5.
  const double after = keys_.empty() ? 0 : keys_.back().due;
  keys_.push_back(ScriptedKey{std::move(key), std::max(at, after)});
}

std::optional<KeyString> ScriptedPlatform::readKey() {
  if (keys_.empty() || keys_.front().due > now_) return std::nullopt;
  KeyString key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

void ScriptedPlatform::waitUntil(double deadline, bool wakeOnKey) {
  double target = deadline;
  // A key that is already due makes the target the present time, so the wait ends at once.
  if (wakeOnKey && !keys_.empty()) target = std::min(target, std::max(now_, keys_.front().due));
  if (!std::isfinite(target)) {
    throw ScriptExhausted("the program waits for a key and the script has none left");
  }
  if (target > horizon_) throw ScriptExhausted("the program would wait past the test's horizon");
  // A deadline in the past leaves the clock where it is.
  now_ = std::max(now_, target);
}

void ScriptedPlatform::pollWithoutWait() {
  now_ += kPollStep;
  if (now_ > horizon_) throw ScriptExhausted("the program polls past the test's horizon");
}

std::string ScriptedPlatform::timeOfDay() {
  const long long seconds = (startTimeOfDay_ + static_cast<long long>(std::floor(now_))) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace console
