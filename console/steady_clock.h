#pragma once
// Seconds on the steady clock, counted from the first call in this process. The real
// platform, the sound sinks and the timer all measure time on this one scale.

#include <chrono>

namespace console {

inline double steadySeconds() {
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

}  // namespace console
