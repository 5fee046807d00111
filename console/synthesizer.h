#pragma once
// Renders the tone generator's timeline into float samples, block by block. Pure and
// real-time safe: no allocation, no locking, no I/O, so an audio callback can own it.
//
// Sample n carries the moment origin + n / rate of the machine clock. Every edge is the
// rounded sample of its own time, so fractions never add up and a run never drifts. Tones
// rise and fall along a raised cosine whose half-amplitude point sits on the nominal edge;
// touching tones join without a ramp; rests are exact zeros.

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/tone_sink.h"

namespace console {

struct SynthesizerConfig {
  double sampleRate = 48000;
  double rampSeconds = 0.005;      // rise and fall, shortened to a third of a short tone
  double stopFadeSeconds = 0.005;  // fade of a tone cut off by a stop: the ramp time
  float gain = 0.5f;               // peak amplitude of a tone
};

class Synthesizer {
 public:
  // Tones that can wait ahead of the render position. The tone queue keeps only a couple
  // ahead of what sounds, so this is ample even for the fastest code.
  static constexpr std::size_t kCapacity = 64;

  explicit Synthesizer(const SynthesizerConfig& config = {});

  // Ties the next sample to render to `seconds` on the machine clock. Tones already waiting
  // move with the clock by whole samples, keeping their lengths.
  void setTimeOfNextSample(double seconds);
  // The device lost `samples` of the clock's time (an underrun, a suspended stream, this
  // process stopped): from the next sample on, the timeline carries moments that much later.
  // Only while nothing sounds (false otherwise). Tones that lay wholly in the lost time are
  // dropped; one that began in it starts late and ends on time, as a tone that came late does.
  bool skipLostTime(std::int64_t samples);

  // Appends a segment of the timeline. Rests, zero lengths and segments already in the past
  // take no room. False only when full; try again after the next block.
  bool play(const ToneSegment& segment);
  // Stops what sounds at `at` with a short fade and drops every tone after it.
  void stop(double at);

  void render(float* out, std::size_t frames);

  std::int64_t position() const { return position_; }
  // Sample index of a moment on the machine clock, and the moment of a sample.
  std::int64_t sampleAt(double seconds) const;
  double timeOfSample(std::int64_t sample) const;
  double sampleRate() const { return config_.sampleRate; }
  // Nothing sounds and nothing waits: what follows is zeros until the next play().
  bool quiet() const;
  // The first sample of the zeros that follow the last sound rendered.
  std::int64_t silentSince() const { return silentSince_; }
  // Segments that came after their first sample had been rendered (a sign of too little
  // latency); they start late but end on time.
  std::uint64_t lateSegments() const { return lateSegments_; }

 private:
  struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    double step = 0;   // radians per sample
    bool cut = false;  // ends by a stop: fades from its end instead of around it
  };
  enum class Envelope { Silent, Rising, Steady, Falling };

  Span& front() { return spans_[head_]; }
  const Span& front() const { return spans_[head_]; }
  const Span& spanAt(std::size_t i) const { return spans_[(head_ + i) % kCapacity]; }
  void popFront();
  bool silentFrequency(int frequency) const;
  double rampFor(double lengthSamples) const;
  double knownRunLength() const;
  bool nextJoinsFront() const;
  double riseBegin() const;
  std::int64_t riseSample() const;
  std::int64_t decisionSample() const;
  std::int64_t nextEvent() const;
  bool handleEvent();
  void beginRise();
  void decideEnd();
  void beginRamp(Envelope env, double begin, double length, double from, double to);
  void setStep(double step);
  void emit(float* out, std::size_t n);

  SynthesizerConfig config_;
  double origin_ = 0;  // machine time of sample 0
  std::int64_t position_ = 0;
  std::array<Span, kCapacity> spans_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;

  Envelope envelope_ = Envelope::Silent;
  double amplitude_ = 0;  // envelope at the last sample rendered
  double rampBegin_ = 0;
  double rampLength_ = 1;
  double rampFrom_ = 0;
  double rampTo_ = 0;
  std::int64_t rampEnd_ = 0;  // first sample after the ramp

  bool frontSounding_ = false;  // the oscillator plays the front span
  bool joinPending_ = false;    // the front runs straight into the next span
  bool endDecided_ = false;     // the front's fall has begun
  std::int64_t runStart_ = 0;   // nominal start of the run of touching tones that sounds
  std::int64_t silentSince_ = 0;
  std::uint64_t lateSegments_ = 0;

  // Phase-continuous oscillator as a unit vector turned by a fixed rotation per sample.
  double re_ = 1;
  double im_ = 0;
  double stepCos_ = 1;
  double stepSin_ = 0;
  double step_ = 0;
};

}  // namespace console
