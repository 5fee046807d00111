#include "console/band/band_processor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace console {
namespace {

// The loudest the receiver's output normally gets (a mark at its strongest with noise
// peaks and the neighbour on top) is set to kLoudest; a soft limiter above kKnee keeps what
// is louder still (deep-fade rebounds, static crashes) under kCeiling, never at full scale.
// One fixed gain for the run: the SNR a user hears is the one asked for.
constexpr double kLoudest = 0.35;
constexpr double kKnee = 0.5;
constexpr double kCeiling = 0.97;
// Gaussian noise passes this many deviations about once in a hundred thousand samples.
constexpr double kNoisePeak = 4.4;
// A Rayleigh-faded mark is stronger than its mean by this factor 0.2 % of the time.
constexpr double kFadingHeadroom = 2.5;
// The filter rings a little over the mark's level at its rise.
constexpr double kRingingHeadroom = 1.1;
// How far ahead the second station's timeline is kept known.
constexpr double kInterferenceLead = 0.05;

double fromDb(double db) { return std::pow(10.0, db / 20); }

double limit(double x) {
  const double magnitude = std::abs(x);
  if (magnitude <= kKnee) return x;
  const double room = kCeiling - kKnee;
  return std::copysign(kKnee + room * std::tanh((magnitude - kKnee) / room), x);
}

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
      fadeSamples_(std::max<std::int64_t>(1, std::llround(kFadeSeconds * setup.sampleRate))),
      // The filter's ringing dies away 80 dB within about ten times its inverse width.
      settleSamples_(std::llround(10 / setup.conditions.filterWidth() * setup.sampleRate)),
      interference_(std::move(interference)) {
  const BandConditions& c = setup.conditions;
  const double nyquist = setup.sampleRate / 2;
  // What white noise of unit variance per sample keeps after the filter.
  const double kept = filter_.powerBetween(0, nyquist) / nyquist;
  double noisePeak = 0;
  if (c.noiseSnrDb) {
    // The band's noise density: the signal's power (a steady mark) over the SNR, spread over
    // the reference bandwidth. White noise of variance v has v / nyquist per Hz.
    const double signalPower = setup.signalPeak * setup.signalPeak / 2;
    const double density =
        signalPower / std::pow(10.0, *c.noiseSnrDb / 10) / BandConditions::kReferenceBandwidth;
    noiseDeviation_ = std::sqrt(density * nyquist);
    noisePeak = kNoisePeak * noiseDeviation_ * std::sqrt(kept);
    if (c.staticLevelDb) {
      crashes_.emplace(noiseDeviation_ * fromDb(*c.staticLevelDb), setup.sampleRate,
                       setup.seed ^ 0x51524e51524e5152ULL);
    }
  }
  double signalPeak = setup.signalPeak * kRingingHeadroom;
  if (c.fading) {
    fading_.emplace(*c.fading, setup.toneFrequency, setup.sampleRate, setup.seed ^ 0x5153424651534246ULL);
    signalPeak *= kFadingHeadroom;
  }
  double interferencePeak = 0;
  if (c.interference && interference_) {
    interferenceTone_.emplace(interferenceConfig(setup));
    interferencePeak = setup.signalPeak * fromDb(c.interference->levelDb) *
                       filter_.magnitudeAt(setup.toneFrequency + c.interference->offsetHz) * kRingingHeadroom;
  }
  gain_ = std::min(1.0, kLoudest / (signalPeak + interferencePeak + noisePeak));
}

// Keeps the second station's timeline known a little past `until`, so its synthesizer can
// decide its edges as it would live, and notes where its characters end.
void BandProcessor::feedInterference(std::int64_t until) {
  const double horizon = interferenceTone_->timeOfSample(until) + kInterferenceLead;
  while (!interferenceStopped_ && fedUntil_ < horizon) {
    if (!waiting_) waiting_ = interference_->next();
    if (!interferenceTone_->play(*waiting_)) return;
    fedUntil_ = std::max(fedUntil_, waiting_->end);
    waiting_.reset();
    if (interference_->atCharacterEnd()) boundaries_[boundaryCount_++ % kBoundaries] = fedUntil_;
  }
}

void BandProcessor::finish() {
  if (!finishAsked_) finishAsked_ = position_;
}

// Where the fade-out begins: at the first end of a character of the second station from
// the moment finish() was called, when it comes soon enough; at once without a neighbour.
// Decided from the timelines alone, so it falls on the same sample in blocks of any size.
void BandProcessor::decideFadeOut(std::int64_t chunkEnd) {
  if (!finishAsked_ || fadeOutFrom_) return;
  const std::int64_t latest = *finishAsked_ + std::llround(kLongestCharacterWait * sampleRate_);
  if (!interferenceTone_) {
    fadeOutFrom_ = finishAsked_;  // set: checked above
  } else {
    const double asked = interferenceTone_->timeOfSample(*finishAsked_);
    std::optional<double> first;
    const std::size_t known = std::min(boundaryCount_, kBoundaries);
    for (std::size_t i = 0; i < known; ++i) {
      const double b = boundaries_[i];
      if (b >= asked && (!first || b < *first)) first = b;
    }
    if (first && interferenceTone_->sampleAt(*first) <= latest) {
      interferenceTone_->stop(*first);
      interferenceStopped_ = true;
      fadeOutFrom_ = std::max(*finishAsked_, interferenceTone_->sampleAt(*first));
    } else if (chunkEnd >= latest) {
      fadeOutFrom_ = latest;
    } else {
      return;
    }
  }
  finishedAt_ = *fadeOutFrom_ + fadeSamples_ + settleSamples_;
}

// The band's share of what the receiver hears: raised cosines from 0 to 1 and back.
double BandProcessor::weightAt(std::int64_t sample) const {
  double x = 1;
  if (sample < fadeSamples_) x = static_cast<double>(sample) / static_cast<double>(fadeSamples_);
  if (fadeOutFrom_ && sample >= *fadeOutFrom_) {
    x = std::min(x, 1 - static_cast<double>(sample - *fadeOutFrom_) / static_cast<double>(fadeSamples_));
  }
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

void BandProcessor::process(float* samples, std::size_t frames) {
  std::array<float, kChunk> clean{};
  std::array<float, kChunk> other{};
  while (frames > 0) {
    if (finished()) {
      position_ += static_cast<std::int64_t>(frames);
      return;
    }
    const std::size_t n = std::min(frames, kChunk);
    const std::int64_t end = position_ + static_cast<std::int64_t>(n);
    std::copy_n(samples, n, clean.begin());
    if (fading_) fading_->apply(samples, n);
    if (interferenceTone_) {
      feedInterference(end);
      decideFadeOut(end);
      interferenceTone_->render(other.data(), n);
    } else {
      decideFadeOut(end);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = position_ + static_cast<std::int64_t>(i);
      const bool steady = at >= fadeSamples_ && (!fadeOutFrom_ || at < *fadeOutFrom_);
      double band = static_cast<double>(other[i]);
      if (noiseDeviation_ > 0) band += noiseDeviation_ * noise_.next();
      if (crashes_) band += crashes_->next();
      if (!steady) band *= weightAt(at);
      if (finishedAt_ && at >= *finishedAt_) {
        samples[i] = clean[i];
      } else {
        samples[i] =
            static_cast<float>(limit(filter_.process(static_cast<double>(samples[i]) + band) * gain_));
      }
    }
    filter_.dropVanishingState();
    samples += n;
    frames -= n;
    position_ = end;
  }
}

}  // namespace console
