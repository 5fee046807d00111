#pragma once
// The receiver between the air and the ear: the clean signal, faded by QSB, joined by a
// second station and by white noise, all through one CW filter centred on the tone. Pure
// and real-time safe: after construction no allocation, no locking, no I/O. The same seed
// gives the same samples whatever the sizes of the blocks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/band/band_conditions.h"
#include "console/band/band_pass_filter.h"
#include "console/band/fading_envelope.h"
#include "console/band/gaussian_noise.h"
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
  // `interference` keys the second station; needed when the conditions have one.
  BandProcessor(const BandSetup& setup, std::unique_ptr<ToneSegmentSource> interference);

  // The clean signal in, what the receiver gives out.
  void process(float* samples, std::size_t frames);

  // The noise's standard deviation per sample before the filter (0 without noise).
  double noiseDeviation() const { return noiseDeviation_; }
  // The factor on everything after the filter, which keeps the loudest sum clear of full scale.
  double outputGain() const { return outputGain_; }
  const BandPassFilter& filter() const { return filter_; }
  double sampleRate() const { return sampleRate_; }

 private:
  static constexpr std::size_t kChunk = 256;
  void feedInterference(std::int64_t until);

  double sampleRate_;
  BandPassFilter filter_;
  GaussianNoise noise_;
  double noiseDeviation_ = 0;
  double outputGain_ = 1;
  std::optional<FadingEnvelope> fading_;
  std::optional<Synthesizer> interferenceTone_;
  std::unique_ptr<ToneSegmentSource> interference_;
  std::optional<ToneSegment> waiting_;  // a segment the second synthesizer had no room for
  double fedUntil_ = 0;                 // end of the second station's timeline so far
  std::int64_t position_ = 0;
};

}  // namespace console
