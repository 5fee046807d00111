#pragma once
// A receiver's CW filter: an 8-pole Butterworth low-pass prototype turned into a 16th-order
// band-pass (eight biquad sections), geometrically centred on `centre` with its -6 dB edges
// `width` apart, so the tone passes at exactly unity gain. The Butterworth is flat across
// the passband and keeps the shape factor of a good crystal filter (-60 dB about 2.1 times
// as wide as -6 dB) at every width; its modest ringing is the one narrow filters have, and
// a mark's rise and fall go through it alike. Pure: no allocation after construction.

#include <array>
#include <cmath>
#include <cstddef>

namespace console {

class BandPassFilter {
 public:
  static constexpr std::size_t kPrototypePoles = 8;

  BandPassFilter(double centre, double width, double sampleRate);

  // One sample in, the sample kPrototypePoles - 1 calls older out: each section works on
  // what the section before it gave out one call earlier, so within a call no section waits
  // for another and four run at once in one vector (seven samples of delay, 0.15 ms at
  // 48 kHz, for eight sections' work at the cost of about three).
  double process(double x) {
    // y = x - x[-2] + ..., transposed direct form II with b0 = 1, b1 = 0, b2 = -1.
    const Lanes y0 = in_[0] + z1_[0];
    const Lanes y1 = in_[1] + z1_[1];
    z1_[0] = z2_[0] - a1_[0] * y0;
    z1_[1] = z2_[1] - a1_[1] * y1;
    z2_[0] = -in_[0] - a2_[0] * y0;
    z2_[1] = -in_[1] - a2_[1] * y1;
    in_[0] = Lanes{x, y0[0], y0[1], y0[2]};
    in_[1] = Lanes{y0[3], y1[0], y1[1], y1[2]};
    return y1[3] * gain_;
  }

  // Clears what is left of a sound long gone before it decays into subnormal numbers, which
  // would make every sample of a long rest many times slower. Call at least every few
  // thousand samples: far below any sample's resolution, nothing is heard of it.
  void dropVanishingState() {
    for (std::size_t v = 0; v < 2; ++v) {
      for (int k = 0; k < 4; ++k) {
        if (std::abs(z1_[v][k]) < kVanishing && std::abs(z2_[v][k]) < kVanishing &&
            std::abs(in_[v][k]) < kVanishing) {
          z1_[v][k] = z2_[v][k] = in_[v][k] = 0;
        }
      }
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
  // Four sections' values side by side (the compilers' vector extension, which both GCC
  // and Clang turn into whatever vector instructions the target has).
  using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
  // Per section, four to a vector: its poles' coefficients, its state, its next input.
  std::array<Lanes, 2> a1_{};
  std::array<Lanes, 2> a2_{};
  std::array<Lanes, 2> z1_{};
  std::array<Lanes, 2> z2_{};
  std::array<Lanes, 2> in_{};
  double gain_ = 1;
  double sampleRate_;
  double lowEdge_ = 0;
  double highEdge_ = 0;
};

}  // namespace console
