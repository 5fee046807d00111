#pragma once
// What the band tests feed the receiver: a steady or keyed tone, a neighbour holding its
// key down, and the receiver's setup at a test's own rate and seed.

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "console/band/band_processor.h"
#include "console/synthesizer.h"

namespace band_test {

constexpr double kRate = 16000;
constexpr double kTone = 700;
constexpr double kPeak = 0.5;

inline std::vector<float> steadyTone(std::size_t n, double rate = kRate, double frequency = kTone) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(kPeak *
                              std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
  }
  return x;
}

// The synthesizer's own keying: marks of `mark` seconds, rests of `rest`, from 0.1 s on.
inline std::vector<float> keyedTone(double seconds, double mark, double rest, double rate = kRate,
                                    int frequency = static_cast<int>(kTone)) {
  console::SynthesizerConfig config;
  config.sampleRate = rate;
  console::Synthesizer synth(config);
  std::vector<float> x(static_cast<std::size_t>(seconds * rate));
  std::size_t done = 0;
  for (int element = 0;; ++element) {
    const double t = 0.1 + element * (mark + rest);
    if (t + mark >= seconds - 0.1) break;
    while (!synth.play({frequency, t, t + mark})) {
      const std::size_t n = std::min<std::size_t>(4096, x.size() - done);
      synth.render(x.data() + done, n);
      done += n;
    }
  }
  synth.render(x.data() + done, x.size() - done);
  return x;
}

inline console::BandSetup setupWith(const console::BandConditions& conditions, std::uint64_t seed = 1,
                                    double rate = kRate) {
  console::BandSetup setup;
  setup.conditions = conditions;
  setup.sampleRate = rate;
  setup.toneFrequency = kTone;
  setup.seed = seed;
  return setup;
}

inline std::vector<float> through(console::BandProcessor& receiver, std::vector<float> x) {
  receiver.process(x.data(), x.size());
  return x;
}

// A key held down for ever: the second station's carrier, on its own frequency.
class Carrier final : public console::ToneSegmentSource {
 public:
  explicit Carrier(int frequency) : frequency_(frequency) {}
  console::ToneSegment next() override {
    const double start = time_;
    time_ += 1000;
    return {frequency_, start, time_};
  }

 private:
  int frequency_;
  double time_ = 0;
};

}  // namespace band_test
