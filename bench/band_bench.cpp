// The receiver's cost in multiples of real time: every band condition at once (noise, the
// filter, fading, static, a second station), and each alone, on a steady stream of Morse-like
// blocks (20 wpm dots at 48 kHz). "x_realtime" is seconds of audio per second of CPU, the
// synthesizer of the signal not included.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "console/band/band_processor.h"
#include "console/synthesizer.h"

namespace console {
namespace {

constexpr double kRate = 48000;
constexpr std::size_t kBlock = 4096;

// A second station keying dots for ever.
class Dots final : public ToneSegmentSource {
 public:
  ToneSegment next() override {
    const double start = time_;
    time_ += 0.06;
    mark_ = !mark_;
    return {mark_ ? 1000 : kRestFrequency, start, time_};
  }

 private:
  double time_ = 0;
  bool mark_ = false;
};

void receive(benchmark::State& state, const BandConditions& conditions) {
  BandSetup setup;
  setup.conditions = conditions;
  setup.sampleRate = kRate;
  BandProcessor receiver(setup, std::make_unique<Dots>());
  // The signal: 20 wpm dots, rests exact zeros, as the synthesizer renders them.
  SynthesizerConfig config;
  config.sampleRate = kRate;
  Synthesizer synth(config);
  std::vector<float> signal(static_cast<std::size_t>(kRate) * 10);
  std::size_t done = 0;
  for (int dot = 0; dot < 80; ++dot) {
    const double t = dot * 0.12;
    while (!synth.play({700, t, t + 0.06})) {
      synth.render(signal.data() + done, kBlock);
      done += kBlock;
    }
  }
  synth.render(signal.data() + done, signal.size() - done);
  std::vector<float> block(kBlock);
  std::size_t at = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (at + kBlock > signal.size()) at = 0;
    std::copy_n(signal.begin() + static_cast<long>(at), kBlock, block.begin());
    at += kBlock;
    receiver.process(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    frames += static_cast<std::int64_t>(kBlock);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}

void receiveEveryCondition(benchmark::State& state) {
  BandConditions c;
  c.noiseSnrDb = 6;
  c.fading = kFlutterPath;
  c.staticLevelDb = 20;
  c.interference = Interference{-6, 300};
  receive(state, c);
}
BENCHMARK(receiveEveryCondition);

void receiveNoise(benchmark::State& state) {
  BandConditions c;
  c.noiseSnrDb = 6;
  receive(state, c);
}
BENCHMARK(receiveNoise);

void receiveFilterOnly(benchmark::State& state) {
  BandConditions c;
  c.filterWidthHz = 500;
  receive(state, c);
}
BENCHMARK(receiveFilterOnly);

void receiveFading(benchmark::State& state) {
  BandConditions c;
  c.fading = kModeratePath;
  receive(state, c);
}
BENCHMARK(receiveFading);

void receiveStatic(benchmark::State& state) {
  BandConditions c;
  c.noiseSnrDb = 6;
  c.staticLevelDb = 20;
  receive(state, c);
}
BENCHMARK(receiveStatic);

void receiveInterference(benchmark::State& state) {
  BandConditions c;
  c.interference = Interference{-6, 300};
  receive(state, c);
}
BENCHMARK(receiveInterference);

}  // namespace
}  // namespace console
