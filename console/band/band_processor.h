#pragma once
// The receiver between the air and the ear: the clean signal, faded by the path, joined by
// a second station, the band's noise and its static, all through one CW filter centred on
// the tone, then held clear of full scale. Pure and real-time safe: after construction no
// allocation, no locking, no I/O. The same seed gives the same samples whatever the sizes
// of the blocks.
//
// The signal goes through the receiver from the first sample it is given, and the band
// (noise, static, the neighbour) comes in over kFadeSeconds; after finish() the second
// station ends its character, the band goes out over as long, and once the filter has
// rung out the clean signal passes as it came.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/band/band_conditions.h"
#include "console/band/band_pass_filter.h"
#include "console/band/gaussian_noise.h"
#include "console/band/path_fading.h"
#include "console/band/static_crashes.h"
#include "console/band/tone_segment_source.h"
#include "console/synthesizer.h"

namespace console {

struct BandSetup {
  BandConditions conditions;
  double sampleRate = 48000;
  double toneFrequency = 700;  // the signal's, where the filter is centred
  std::uint64_t seed = 0;
  double signalPeak = SynthesizerConfig{}.gain;  // the clean signal's amplitude in a mark
};

class BandProcessor {
 public:
  static constexpr double kFadeSeconds = 0.020;
  // The longest the second station is waited for to end its character.
  static constexpr double kLongestCharacterWait = 1.5;

  // `interference` keys the second station; needed when the conditions have one.
  BandProcessor(const BandSetup& setup, std::unique_ptr<ToneSegmentSource> interference);

  // The clean signal in, what the receiver gives out.
  void process(float* samples, std::size_t frames);
  // The conditions end from the next sample processed.
  void finish();
  // Faded out and rung out: from here on the samples pass unchanged.
  bool finished() const { return finishedAt_ && position_ >= *finishedAt_; }

  const BandPassFilter& filter() const { return filter_; }
  double sampleRate() const { return sampleRate_; }

 private:
  static constexpr std::size_t kChunk = 256;
  static constexpr std::size_t kBoundaries = 16;
  void feedInterference(std::int64_t until);
  void decideFadeOut(std::int64_t chunkEnd);
  double weightAt(std::int64_t sample) const;

  double sampleRate_;
  BandPassFilter filter_;
  GaussianNoise noise_;
  double noiseDeviation_ = 0;
  double gain_ = 1;
  std::int64_t fadeSamples_;
  std::int64_t settleSamples_;
  std::optional<PathFading> fading_;
  std::optional<StaticCrashes> crashes_;
  std::optional<Synthesizer> interferenceTone_;
  std::unique_ptr<ToneSegmentSource> interference_;
  std::optional<ToneSegment> waiting_;  // a segment the second synthesizer had no room for
  double fedUntil_ = 0;                 // end of the second station's timeline so far
  // The latest moments, on the second station's clock, where one of its characters ended.
  std::array<double, kBoundaries> boundaries_{};
  std::size_t boundaryCount_ = 0;
  bool interferenceStopped_ = false;
  std::int64_t position_ = 0;
  std::optional<std::int64_t> finishAsked_;  // where finish() was called
  std::optional<std::int64_t> fadeOutFrom_;
  std::optional<std::int64_t> finishedAt_;
};

}  // namespace console
