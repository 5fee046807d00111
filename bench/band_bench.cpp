// The receiver's cost in multiples of real time: every band condition at once (noise, the
// filter, fading, static, a second station), and each alone, on a steady stream of Morse-like
// blocks. "x_realtime" is seconds of audio per second of CPU, the synthesizer not included.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "console/band/band_processor.h"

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
  std::vector<float> block(kBlock, 0.25f);
  std::int64_t frames = 0;
  for (auto _ : state) {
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
