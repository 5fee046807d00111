#pragma once
// What the air does to the signal before the user hears it: band noise, static crashes,
// fading over an HF path, a second station nearby, and the receiver's CW filter they all
// pass through. Chosen on the command line for a run or a render, never stored in setup
// files. An empty field is a condition that is off.

#include <optional>

namespace console {

// An HF path as two rays of equal mean strength, each with its own random complex gain
// whose spectrum is a Gaussian `dopplerHz` wide (twice its standard deviation), the second
// ray `delaySeconds` behind the first.
struct Fading {
  double dopplerHz = 0.5;
  double delaySeconds = 0.001;
};

// The standard channels of HF modems' tests, and the flutter of auroral paths.
inline constexpr Fading kQuietPath{0.1, 0.0005};
inline constexpr Fading kModeratePath{0.5, 0.001};
inline constexpr Fading kDisturbedPath{1, 0.002};
inline constexpr Fading kFlutterPath{10, 0.003};

struct Interference {
  double levelDb = 0;     // relative to the signal, at the receiver's input
  double offsetHz = 300;  // above the signal's tone
};

struct BandConditions {
  // The signal's SNR in dB with the noise counted in kReferenceBandwidth: the band's noise
  // density, whatever the filter then lets through.
  std::optional<double> noiseSnrDb;
  std::optional<double> filterWidthHz;  // the receiver's CW filter at -6 dB; 500 Hz when implied
  std::optional<Fading> fading;
  std::optional<double> staticLevelDb;  // crashes' peak power above the band noise
  std::optional<Interference> interference;

  static constexpr double kDefaultFilterWidth = 500;
  static constexpr double kReferenceBandwidth = 2500;

  // Any condition at all: the receiver is in the path.
  bool any() const { return noiseSnrDb || filterWidthHz || fading || staticLevelDb || interference; }
  double filterWidth() const { return filterWidthHz.value_or(kDefaultFilterWidth); }
};

}  // namespace console
