/*
 * Tones queue as spans of sample positions in a ring, and render alternates between handling the
 * events due at the render position and emitting samples up to the next one, so envelope state and
 * pitch stay fixed within each stretch. The envelope and the progress of the front span are
 * tracked separately, because a fall outlasts its span's nominal end and the next tone may rise
 * over it. A single oscillator serves all tones and keeps its phase when the pitch changes. Calls
 * that change the queue must not overlap with render, as nothing here locks.
 */
#include "console/synthesizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace console {
namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

std::int64_t ceilSample(double x) { return static_cast<std::int64_t>(std::ceil(x)); }

// Raised cosine from 0 at x = 0 to 1 at x = 1.
double raisedCosine(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

Synthesizer::Synthesizer(const SynthesizerConfig& config) : config_(config) {}

std::int64_t Synthesizer::sampleAt(double seconds) const {
  return std::llround((seconds - origin_) * config_.sampleRate);
}

double Synthesizer::timeOfSample(std::int64_t sample) const {
  return origin_ + static_cast<double>(sample) / config_.sampleRate;
}

void Synthesizer::setTimeOfNextSample(double seconds) {
  const double wanted = seconds - static_cast<double>(position_) / config_.sampleRate;
  // Spans keep their moments while the origin moves. At 48000 Hz with origin 0 and position 480, a
  // call with 0.009 gives delta 48: the origin becomes -0.001, and a span starting at 960 moves to
  // 1008, still 0.02 s.
  const std::int64_t delta = std::llround((origin_ - wanted) * config_.sampleRate);
  origin_ -= static_cast<double>(delta) / config_.sampleRate;
  for (std::size_t i = 0; i < count_; ++i) {
    Span& s = spans_[(head_ + i) % kCapacity];
    s.start += delta;
    s.end += delta;
  }
}

bool Synthesizer::skipLostTime(std::int64_t samples) {
  if (envelope_ != Envelope::Silent || frontSounding_) return false;
  // The render position stays put, so later moments arrive sooner in samples: with 480 lost, a
  // span from 1000 to 2000 now runs from 520 to 1520.
  origin_ += static_cast<double>(samples) / config_.sampleRate;
  for (std::size_t i = 0; i < count_; ++i) {
    Span& s = spans_[(head_ + i) % kCapacity];
    s.start -= samples;
    s.end -= samples;
  }
  while (count_ > 0 && front().end <= position_) {
    popFront();
    ++lateSegments_;
  }
  if (count_ > 0 &&
      static_cast<double>(front().start) - rampFor(static_cast<double>(front().end - front().start)) / 2 <
          static_cast<double>(position_)) {
    ++lateSegments_;
  }
  return true;
}

bool Synthesizer::silentFrequency(int frequency) const {
  // At half the sample rate or above a tone would alias to a lower pitch, so it counts as a rest.
  return frequency <= 0 || frequency == kRestFrequency ||
         static_cast<double>(frequency) >= config_.sampleRate / 2;
}

bool Synthesizer::play(const ToneSegment& segment) {
  if (silentFrequency(segment.frequency)) return true;
  std::int64_t start = sampleAt(segment.start);
  const std::int64_t end = sampleAt(segment.end);
  // An overlap is clipped to the end of the last span. Touching spans therefore share exactly the
  // same sample number, which is what nextJoinsFront compares.
  if (count_ > 0) start = std::max(start, spanAt(count_ - 1).end);
  if (end <= start) return true;
  if (end <= position_) {
    ++lateSegments_;
    return true;
  }
  if (count_ == kCapacity) return false;
  // Its rise should already have begun: it will start late (and end on time).
  if (static_cast<double>(start) - rampFor(static_cast<double>(end - start)) / 2 <
      static_cast<double>(position_)) {
    ++lateSegments_;
  }
  const double step = 2 * std::numbers::pi * segment.frequency / config_.sampleRate;
  spans_[(head_ + count_) % kCapacity] = Span{start, end, step, false};
  ++count_;
  return true;
}

void Synthesizer::stop(double at) {
  // Samples already rendered cannot be taken back, so a stop in the past acts at the render
  // position.
  const std::int64_t cutAt = std::max(sampleAt(at), position_);
  // Drop what would start at or after the stop; the span that sounds stays to fade out.
  while (count_ > 0) {
    // A rise begins before the nominal start, so a sounding front may start after the cut;
    // dropping it would leave the envelope up with no span to end it.
    const bool isSoundingFront = count_ == 1 && frontSounding_;
    if (isSoundingFront || spanAt(count_ - 1).start < cutAt) break;
    --count_;
  }
  if (count_ == 0) return;
  Span& last = spans_[(head_ + count_ - 1) % kCapacity];
  if (last.end > cutAt) {
    last.end = std::min(last.end, cutAt);
    last.cut = true;
  }
  // With the next span dropped the front no longer joins anything; clearing the flag makes
  // handleEvent decide its end again.
  if (joinPending_ && !nextJoinsFront()) joinPending_ = false;
}

void Synthesizer::popFront() {
  head_ = (head_ + 1) % kCapacity;
  --count_;
}

double Synthesizer::rampFor(double lengthSamples) const {
  // Half of each ramp lies inside the tone: 600 samples give ramps of 200, with 400 samples at
  // full level between them.
  return std::min(config_.rampSeconds * config_.sampleRate, lengthSamples / 3);
}

// Length of the run of touching tones that starts with the front span, as far as known.
double Synthesizer::knownRunLength() const {
  std::int64_t end = front().end;
  for (std::size_t i = 1; i < count_; ++i) {
    const Span& s = spanAt(i);
    // A cut span ends the run even if the next one touches it, since it has its own fade.
    if (spanAt(i - 1).cut || s.start != end) break;
    end = s.end;
  }
  return static_cast<double>(end - front().start);
}

bool Synthesizer::nextJoinsFront() const {
  return count_ >= 2 && !front().cut && spanAt(1).start == front().end;
}

double Synthesizer::riseBegin() const {
  // With a start at 1000 and a ramp of 240 samples, the rise runs from 880 to 1120 and passes half
  // amplitude at 1000.
  return static_cast<double>(front().start) - rampFor(knownRunLength()) / 2;
}

std::int64_t Synthesizer::riseSample() const { return ceilSample(riseBegin()); }

std::int64_t Synthesizer::decisionSample() const {
  const Span& f = front();
  if (f.cut) return f.end;
  const double fall = rampFor(static_cast<double>(f.end - runStart_));
  // The choice between falling and joining waits until the fall would have to begin. For a run
  // from 1000 to 5000 with a ramp of 240 that is sample 4880; a touching tone queued by then joins
  // without a dip.
  return ceilSample(static_cast<double>(f.end) - fall / 2);
}

std::int64_t Synthesizer::nextEvent() const {
  // These conditions must match those in handleEvent, or render would run past an event.
  std::int64_t next = kNever;
  if (envelope_ == Envelope::Rising || envelope_ == Envelope::Falling) next = rampEnd_;
  if (!frontSounding_) {
    if (count_ > 0 && envelope_ != Envelope::Rising && envelope_ != Envelope::Steady) {
      next = std::min(next, riseSample());
    }
  } else if (!endDecided_ && !joinPending_) {
    next = std::min(next, decisionSample());
  } else {
    next = std::min(next, front().end);
  }
  return next;
}

// Handles one event due at the render position; false when none is due.
bool Synthesizer::handleEvent() {
  // Several events can fall on one sample, so render calls this until it returns false. A cut
  // front, for instance, has its end decided and is then removed at the same position, while its
  // fade runs on without it.
  const std::int64_t now = position_;
  if (frontSounding_ && !endDecided_ && !joinPending_ && decisionSample() <= now) {
    decideEnd();
    return true;
  }
  if (frontSounding_ && (endDecided_ || joinPending_) && front().end <= now) {
    // In a join runStart_ stays at the first tone, so the final fall is sized by the whole run,
    // not by its last tone.
    popFront();
    if (joinPending_) {
      // Straight into the next tone: same oscillator, new step, no ramp.
      joinPending_ = false;
      setStep(front().step);
    } else {
      frontSounding_ = false;
      endDecided_ = false;
    }
    return true;
  }
  if ((envelope_ == Envelope::Rising || envelope_ == Envelope::Falling) && rampEnd_ <= now) {
    // The last sample rendered lies just short of the ramp's end, so the target is set exactly
    // here.
    amplitude_ = rampTo_;
    if (envelope_ == Envelope::Rising) {
      envelope_ = Envelope::Steady;
    } else {
      envelope_ = Envelope::Silent;
      silentSince_ = now;
    }
    return true;
  }
  if (!frontSounding_ && count_ > 0 && envelope_ != Envelope::Rising && envelope_ != Envelope::Steady &&
      riseSample() <= now) {
    beginRise();
    return true;
  }
  return false;
}

void Synthesizer::beginRise() {
  const double length = rampFor(knownRunLength());
  const double begin = riseBegin();
  frontSounding_ = true;
  endDecided_ = false;
  joinPending_ = false;
  runStart_ = front().start;
  // A tail still falling takes the new pitch from here on, without a jump in phase.
  setStep(front().step);
  // On time, the ramp keeps its fractional beginning, so the edge is not shifted by rounding.
  // Otherwise it shortens with the distance left: from amplitude 0.25, a ramp of 240 samples takes
  // 180.
  if (envelope_ == Envelope::Silent && ceilSample(begin) == position_) {
    beginRamp(Envelope::Rising, begin, length, 0, 1);
  } else {
    // Late, or over the tail of the tone before: rise from where the envelope stands.
    beginRamp(Envelope::Rising, static_cast<double>(position_), length * (1 - amplitude_), amplitude_, 1);
  }
}

void Synthesizer::decideEnd() {
  if (nextJoinsFront()) {
    joinPending_ = true;
    return;
  }
  endDecided_ = true;
  const double now = static_cast<double>(position_);
  if (front().cut) {
    beginRamp(Envelope::Falling, now, config_.stopFadeSeconds * config_.sampleRate, amplitude_, 0);
    return;
  }
  const double fall = rampFor(static_cast<double>(front().end - runStart_));
  const double begin = static_cast<double>(front().end) - fall / 2;
  // A tone that is late or still rising falls from its present amplitude instead, as starting from
  // 1 would make the level jump.
  if (envelope_ == Envelope::Steady && ceilSample(begin) == position_) {
    beginRamp(Envelope::Falling, begin, fall, 1, 0);
  } else {
    beginRamp(Envelope::Falling, now, fall, amplitude_, 0);
  }
}

void Synthesizer::beginRamp(Envelope env, double begin, double length, double from, double to) {
  envelope_ = env;
  rampBegin_ = begin;
  // A rise from amplitude 1 has length zero; the floor keeps emit from dividing by it.
  rampLength_ = std::max(length, 1e-9);
  rampFrom_ = from;
  rampTo_ = to;
  rampEnd_ = std::max(ceilSample(begin + length), position_);
}

void Synthesizer::setStep(double step) {
  if (step == step_) return;
  step_ = step;
  stepCos_ = std::cos(step);
  stepSin_ = std::sin(step);
}

bool Synthesizer::quiet() const { return envelope_ == Envelope::Silent && count_ == 0; }

void Synthesizer::emit(float* out, std::size_t n) {
  if (envelope_ == Envelope::Silent) {
    // The oscillator stands still during silence; the next rise starts from amplitude 0, so its
    // phase there makes no click.
    std::fill(out, out + n, 0.0f);
    return;
  }
  double re = re_;
  double im = im_;
  const double c = stepCos_;
  const double s = stepSin_;
  const double gain = config_.gain;
  if (envelope_ == Envelope::Steady) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = static_cast<float>(gain * im);
      // Multiplying by the step's cosine and sine turns the vector by one sample without a
      // trigonometric call for each.
      const double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
    }
  } else {
    const double span = rampTo_ - rampFrom_;
    double amplitude = amplitude_;
    for (std::size_t i = 0; i < n; ++i) {
      // The curve is taken from the absolute position, so a ramp split between blocks continues
      // exactly. Render must advance position_ only after this call.
      const double x = (static_cast<double>(position_) + static_cast<double>(i) - rampBegin_) / rampLength_;
      amplitude = rampFrom_ + span * raisedCosine(x);
      out[i] = static_cast<float>(gain * amplitude * im);
      const double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
    }
    amplitude_ = amplitude;
  }
  // Keep the rotating vector on the unit circle (rounding would slowly change the level).
  const double norm = (3 - (re * re + im * im)) / 2;
  re_ = re * norm;
  im_ = im * norm;
}

void Synthesizer::render(float* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames) {
    while (handleEvent()) {
    }
    const auto remaining = static_cast<std::int64_t>(frames - done);
    // The lower limit guarantees progress, the upper one stops at the block's end. From position
    // 1000 with 256 frames and an event at 1120, it emits 120 samples, handles the event and goes
    // on with the remaining 136.
    const std::int64_t until = std::clamp(nextEvent(), position_ + 1, position_ + remaining);
    const auto n = static_cast<std::size_t>(until - position_);
    emit(out + done, n);
    done += n;
    position_ = until;
  }
}

}  // namespace console
