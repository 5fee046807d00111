#pragma once
// A receiver's CW filter: an 8-pole Butterworth low-pass prototype turned into a 16th-order
// band-pass (eight biquad sections), geometrically centred on `centre` with its -6 dB edges
// `width` apart, so the tone passes at exactly unity gain. The Butterworth is flat across
// the passband and keeps the shape factor of a good crystal filter (-60 dB about 2.1 times
// as wide as -6 dB) at every width; its modest ringing is the one narrow filters have, and
// a mark's rise and fall go through it alike. Pure: no allocation after construction.

#include <array>
#include <cmath>

namespace console {

class BandPassFilter {
 public:
  static constexpr int kPrototypePoles = 8;

  BandPassFilter(double centre, double width, double sampleRate);

  double process(double x) {
    for (Section& s : sections_) {
      const double y = s.b0 * x + s.z1;
      s.z1 = s.z2 - s.a1 * y;  // b1 is zero
      s.z2 = s.b2 * x - s.a2 * y;
      x = y;
    }
    return x * gain_;
  }

  // Clears what is left of a sound long gone before it decays into subnormal numbers, which
  // would make every sample of a long rest many times slower. Call at least every few
  // thousand samples: far below any sample's resolution, nothing is heard of it.
  void dropVanishingState() {
    for (Section& s : sections_) {
      if (std::abs(s.z1) < kVanishing && std::abs(s.z2) < kVanishing) s.z1 = s.z2 = 0;
    }
  }

  // The magnitude of the response at `frequency` (1 at the centre).
  double magnitudeAt(double frequency) const;
  // The -6 dB edges.
  double lowEdge() const { return lowEdge_; }
  double highEdge() const { return highEdge_; }
  // The integral of the squared magnitude over [from, to] Hz: the power that white noise of
  // unit density per Hz has there after the filter.
  double powerBetween(double from, double to) const;

 private:
  // y = b0 x + b2 x[-2] - a1 y[-1] - a2 y[-2], in transposed direct form II.
  static constexpr double kVanishing = 1e-25;
  struct Section {
    double b0 = 1, b2 = -1, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
  };
  // The sections for the pre-warped centre `w0` and the prototype's bandwidth, in rad/s.
  void design(double w0, double bandwidth);
  std::array<Section, kPrototypePoles> sections_{};
  double gain_ = 1;
  double sampleRate_;
  double lowEdge_ = 0;
  double highEdge_ = 0;
};

}  // namespace console
