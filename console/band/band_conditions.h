#pragma once
// What the air does to the signal before the user hears it: receiver noise through a CW
// filter, fading, a second station nearby. Chosen on the command line for a run or a
// render, never stored in setup files. An empty field is a condition that is off.

#include <cstdint>
#include <optional>

namespace console {

struct Fading {
  double depthDb = 0;        // peak to trough
  double periodSeconds = 8;  // typical length of one fade
};

struct Interference {
  double levelDb = 0;     // relative to the signal
  double offsetHz = 300;  // above the signal's tone
};

struct BandConditions {
  std::optional<double> noiseSnrDb;     // in the filter's bandwidth
  std::optional<double> filterWidthHz;  // the receiver's CW filter; 500 Hz when only implied
  std::optional<Fading> fading;
  std::optional<Interference> interference;

  static constexpr double kDefaultFilterWidth = 500;

  // Any condition at all: the receiver is in the path.
  bool any() const { return noiseSnrDb || filterWidthHz || fading || interference; }
  double filterWidth() const { return filterWidthHz.value_or(kDefaultFilterWidth); }
};

}  // namespace console
