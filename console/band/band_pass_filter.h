#pragma once
// A receiver's CW filter: a 4th-order Butterworth band-pass (two biquad sections), its
// -3 dB edges `width` apart and geometrically centred on `centre`, so the tone at the
// centre passes at exactly unity gain. Pure: no allocation after construction.

#include <array>

namespace console {

class BandPassFilter {
 public:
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

  // The magnitude of the response at `frequency` (1 at the centre).
  double magnitudeAt(double frequency) const;
  double lowEdge() const { return lowEdge_; }
  double highEdge() const { return highEdge_; }
  // The integral of the squared magnitude over [from, to] Hz: the power that white noise of
  // unit density per Hz has there after the filter.
  double powerBetween(double from, double to) const;

 private:
  // y = b0 x + b2 x[-2] - a1 y[-1] - a2 y[-2], in transposed direct form II.
  struct Section {
    double b0 = 1, b2 = -1, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
  };
  std::array<Section, 2> sections_{};
  double gain_ = 1;
  double sampleRate_;
  double lowEdge_;
  double highEdge_;
};

}  // namespace console
