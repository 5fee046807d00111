// Synthesis speed in multiples of real time: the counter "x_realtime" is seconds of audio
// rendered per second of CPU.

#include <benchmark/benchmark.h>

#include <vector>

#include "console/synthesizer.h"

namespace console {
namespace {

constexpr double kRate = 48000;
constexpr std::size_t kBlock = 1024;

// Morse at `wpm` (tones and rests of the code sender's lengths), rendered block by block
// the way the audio callback does it, topping up the timeline as it goes.
void renderMorse(benchmark::State& state) {
  const auto wpm = static_cast<float>(state.range(0));
  const float dot = 21.84f / wpm;
  const double lengths[] = {dot / kTicksPerSecond, dot / kTicksPerSecond, 3 * dot / kTicksPerSecond,
                            dot / kTicksPerSecond, 109.2f / wpm / kTicksPerSecond};
  const int freqs[] = {700, kRestFrequency, 700, kRestFrequency, kRestFrequency};
  SynthesizerConfig config;
  config.sampleRate = kRate;
  Synthesizer synth(config);
  synth.setTimeOfNextSample(0);
  std::vector<float> block(kBlock);
  double t = 0.01;
  std::size_t k = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    while (t < synth.timeOfSample(synth.position()) + 0.1) {
      const double end = t + lengths[k % 5];
      synth.play({freqs[k % 5], t, end});
      t = end;
      ++k;
    }
    synth.render(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    frames += static_cast<std::int64_t>(kBlock);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(renderMorse)->Arg(15)->Arg(22)->Arg(100);

// One long steady tone: the inner loop alone.
void renderSteadyTone(benchmark::State& state) {
  Synthesizer synth;
  synth.setTimeOfNextSample(0);
  synth.play({700, 0, 1e6});
  std::vector<float> block(kBlock);
  std::int64_t frames = 0;
  for (auto _ : state) {
    synth.render(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    frames += static_cast<std::int64_t>(kBlock);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(renderSteadyTone);

}  // namespace
}  // namespace console
