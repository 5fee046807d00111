#include "console/band/band_processor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace console {
namespace {

constexpr double kFullScale = 0.95;
// Gaussian noise passes this many deviations about once in a hundred thousand samples.
constexpr double kNoisePeak = 4.4;

double fromDb(double db) { return std::pow(10.0, db / 20); }

SynthesizerConfig interferenceConfig(const BandSetup& setup) {
  SynthesizerConfig config;
  config.sampleRate = setup.sampleRate;
  config.gain = static_cast<float>(setup.signalPeak * fromDb(setup.conditions.interference->levelDb));
  return config;
}

}  // namespace

BandProcessor::BandProcessor(const BandSetup& setup, std::unique_ptr<ToneSegmentSource> interference)
    : sampleRate_(setup.sampleRate),
      filter_(setup.toneFrequency, setup.conditions.filterWidth(), setup.sampleRate),
      noise_(setup.seed),
      interference_(std::move(interference)) {
  const BandConditions& c = setup.conditions;
  const double nyquist = setup.sampleRate / 2;
  double noisePeak = 0;
  if (c.noiseSnrDb) {
    // The noise's power that comes out of the filter between its edges is the signal's power
    // (a steady mark, which the filter passes whole) over the SNR. White noise of variance v
    // has v / nyquist per Hz.
    const double signalPower = setup.signalPeak * setup.signalPeak / 2;
    const double wanted = signalPower / std::pow(10.0, *c.noiseSnrDb / 10);
    const double inBand = filter_.powerBetween(filter_.lowEdge(), filter_.highEdge()) / nyquist;
    noiseDeviation_ = std::sqrt(wanted / inBand);
    const double total = filter_.powerBetween(0, nyquist) / nyquist;
    noisePeak = kNoisePeak * noiseDeviation_ * std::sqrt(total);
  }
  if (c.fading) fading_.emplace(*c.fading, setup.sampleRate, setup.seed ^ 0x5153424651534246ULL);
  double interferencePeak = 0;
  if (c.interference && interference_) {
    interferenceTone_.emplace(interferenceConfig(setup));
    interferencePeak = setup.signalPeak * fromDb(c.interference->levelDb) *
                       filter_.magnitudeAt(setup.toneFrequency + c.interference->offsetHz);
  }
  const double loudest = setup.signalPeak + interferencePeak + noisePeak;
  outputGain_ = std::min(1.0, kFullScale / loudest);
}

// Keeps the second station's timeline known a little past `until`, so its synthesizer can
// decide its edges as it would live.
void BandProcessor::feedInterference(std::int64_t until) {
  const double horizon = interferenceTone_->timeOfSample(until) + 0.05;
  while (fedUntil_ < horizon) {
    if (!waiting_) waiting_ = interference_->next();
    if (!interferenceTone_->play(*waiting_)) return;
    fedUntil_ = std::max(fedUntil_, waiting_->end);
    waiting_.reset();
  }
}

void BandProcessor::process(float* samples, std::size_t frames) {
  std::array<float, kChunk> other{};
  std::array<double, kChunk> noise{};
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunk);
    if (fading_) fading_->apply(samples, n);
    if (interferenceTone_) {
      feedInterference(position_ + static_cast<std::int64_t>(n));
      interferenceTone_->render(other.data(), n);
    }
    if (noiseDeviation_ > 0) {
      for (std::size_t i = 0; i < n; ++i) noise[i] = noiseDeviation_ * noise_.next();
    }
    const double gain = outputGain_;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(samples[i]) + static_cast<double>(other[i]) + noise[i];
      samples[i] = static_cast<float>(std::clamp(filter_.process(x) * gain, -1.0, 1.0));
    }
    samples += n;
    frames -= n;
    position_ += static_cast<std::int64_t>(n);
  }
}

}  // namespace console
