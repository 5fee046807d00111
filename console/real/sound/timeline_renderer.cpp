#include "console/real/sound/timeline_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "console/real/sound/latency_trace.h"

namespace console {
namespace {

// After a (re)start the first tone begins this far into the stream, never at its very first
// samples, which a sound server that had suspended its output may swallow.
constexpr double kFirstToneLead = 0.0075;
// ... unless it was asked for so long ago that starting it late is better than a long lag.
constexpr double kMaxCatchUp = 0.2;
// The longest rise of a tone, which begins before its nominal start.
constexpr double kRise = 0.005;

}  // namespace

TimelineRenderer::~TimelineRenderer() {
  dropRetired();
  while (const SinkEvent* event = queue_.front()) {
    delete event->receiverStarts;
    queue_.pop();
  }
}

bool TimelineRenderer::startReceiver(std::unique_ptr<BandProcessor> receiver, double at) {
  dropRetired();
  SinkEvent event{false, ToneSegment{kRestFrequency, at, at}};
  event.receiverStarts = receiver.get();
  if (!queue_.push(event)) return false;
  static_cast<void>(receiver.release());  // the event owns it now
  return true;
}

bool TimelineRenderer::endReceiver(double at) {
  dropRetired();
  SinkEvent event{false, ToneSegment{kRestFrequency, at, at}};
  event.receiverEnds = true;
  return queue_.push(event);
}

void TimelineRenderer::dropRetired() {
  while (BandProcessor* const* done = retired_.front()) {
    delete *done;
    retired_.pop();
  }
}

// The device's thread: a receiver that is done goes back to the machine's thread.
void TimelineRenderer::retireReceiver() {
  if (!receiver_) return;
  BandProcessor* done = receiver_.release();
  if (!retired_.push(done)) delete done;  // only if the machine's thread never collects
  receiverOn_.store(false, std::memory_order_release);
}

bool TimelineRenderer::takeReceiverEvent(const SinkEvent& event) {
  if (event.receiverStarts != nullptr) {
    retireReceiver();
    receiver_.reset(event.receiverStarts);
    receiverFrom_ = event.segment.start;
    receiverUntil_ = 1e300;
    receiverOn_.store(true, std::memory_order_release);
    return true;
  }
  if (event.receiverEnds) {
    receiverUntil_ = event.segment.start;
    return true;
  }
  return false;
}

// The clean timeline in `out` (its first sample is `first`) goes through the receiver
// within the run. The receiver fades itself in from the first sample it is given and out
// after it is told the run has ended, however late the news of either comes.
void TimelineRenderer::mixReceiver(float* out, std::size_t frames, std::int64_t first) {
  if (!receiver_) return;
  const double rate = synth_->sampleRate();
  // A receiver built for another rate (a device that came up at its own) stays silent.
  if (std::abs(receiver_->sampleRate() - rate) > 0.5) {
    if (synth_->timeOfSample(first) >= receiverUntil_) retireReceiver();
    return;
  }
  // From the beginning of the rise of a tone that starts with the run.
  const std::int64_t from = synth_->sampleAt(receiverFrom_ - kRise);
  const std::int64_t until =
      receiverUntil_ > 1e299 ? std::numeric_limits<std::int64_t>::max() : synth_->sampleAt(receiverUntil_);
  const std::int64_t last = first + static_cast<std::int64_t>(frames);
  std::int64_t at = std::max(first, from);
  while (at < last) {
    std::int64_t to = last;
    if (at < until) to = std::min(to, until);
    if (at >= until) receiver_->finish();
    receiver_->process(out + (at - first), static_cast<std::size_t>(to - at));
    at = to;
    if (receiver_->finished()) {
      receiverEndSample_ = at;
      retireReceiver();
      return;
    }
  }
}

void TimelineRenderer::configure(double sampleRate) {
  rate_.store(sampleRate, std::memory_order_relaxed);
  SynthesizerConfig config;
  config.sampleRate = sampleRate;
  synth_.emplace(config);
  anchorPending_ = true;
}

void TimelineRenderer::discardWaiting() {
  // The run's conditions outlast a lost stream: they sound again when it is back.
  while (const SinkEvent* event = queue_.front()) {
    takeReceiverEvent(*event);
    queue_.pop();
  }
  if (synth_) synth_->stop(synth_->timeOfSample(synth_->position()));
  onsetAsked_.reset();
}

void TimelineRenderer::restart(double margin, double queued) {
  margin_ = margin;
  queued_ = queued;
  anchorPending_ = true;
  lostTime_.store(false, std::memory_order_release);
  quietSamples_.store(-1, std::memory_order_release);
  release();
}

// The block handed over now carries moments at least the margin ago, so every tone is known
// before its samples are due. A device that is to hold more than its first request (a sound
// server that asks for a little at first) gets the rest as the clock makes it due. The first
// tone of a (re)start, asked for while the stream started, begins a little into the stream.
void TimelineRenderer::anchor(double now, std::size_t frames) {
  const double block = static_cast<double>(frames) / synth_->sampleRate();
  const double lag = std::max(block, queued_) + margin_;
  double next = now - lag;
  if (const SinkEvent* first = queue_.front(); first != nullptr && !first->stop) {
    const double wanted = first->segment.start - kFirstToneLead;
    if (wanted < next && wanted > now - kMaxCatchUp) next = wanted;
  }
  synth_->setTimeOfNextSample(next);
  lag_.store(lag, std::memory_order_relaxed);
}

void TimelineRenderer::takeEvents() {
  if (held()) return;
  while (const SinkEvent* event = queue_.front()) {
    if (takeReceiverEvent(*event)) {
      // nothing more: the receiver follows the timeline from its own moments
    } else if (event->stop) {
      synth_->stop(event->segment.start);
      lastSegmentEnd_ = -1e300;
    } else {
      lastSegmentEnd_ = event->segment.end;
      const bool fromSilence = synth_->quiet() && event->segment.frequency != kRestFrequency;
      if (!synth_->play(event->segment)) break;
      if (fromSilence && !onsetAsked_) onsetAsked_ = event->segment.start;
    }
    queue_.pop();
  }
}

// The timeline follows the frames the device takes; only a loss of the device's time moves
// it, to the clock again at the first silence (a tone cut by the loss has gone already).
void TimelineRenderer::follow(double now) {
  const double ahead = synth_->timeOfSample(synth_->position()) - now;
  if (ahead > closestAhead_.load(std::memory_order_relaxed)) {
    closestAhead_.store(ahead, std::memory_order_relaxed);
  }
  if (!lostTime_.load(std::memory_order_acquire)) return;
  const auto behind = std::llround((-ahead - lag()) * synth_->sampleRate());
  if (behind <= 0) {
    lostTime_.store(false, std::memory_order_release);
  } else if (synth_->skipLostTime(behind)) {
    lostTime_.store(false, std::memory_order_release);
    moves_.fetch_add(1, std::memory_order_relaxed);
  }
}

std::size_t TimelineRenderer::dueFrames(double now, std::size_t wanted, double margin) const {
  if (anchorPending_) return wanted;
  const double due = (now - margin - synth_->timeOfSample(synth_->position())) * synth_->sampleRate();
  if (due <= 0) return 0;
  return std::min(wanted, static_cast<std::size_t>(due));
}

double TimelineRenderer::dueAt(std::size_t frames, double now) const {
  if (anchorPending_) return now;
  return synth_->timeOfSample(synth_->position() + static_cast<std::int64_t>(frames)) + margin_;
}

void TimelineRenderer::render(float* out, std::size_t frames, double now) {
  if (anchorPending_) {
    anchorPending_ = false;
    anchor(now, frames);
  }
  takeEvents();
  const std::int64_t first = synth_->position();
  synth_->render(out, frames);
  mixReceiver(out, frames, first);
  if (onsetAsked_ && synth_->position() > synth_->sampleAt(*onsetAsked_)) {
    onsetDelay_.store(now - *onsetAsked_, std::memory_order_relaxed);
    latency_trace::mark(latency_trace::Stage::ToneRendered, now, *onsetAsked_);
    onsetAsked_.reset();
  }
  follow(now);
  renderedUntil_.store(synth_->timeOfSample(synth_->position()), std::memory_order_release);
  lateSegments_.store(synth_->lateSegments(), std::memory_order_relaxed);
  // Silence counts from the end of everything queued, rests included: at slow speeds the
  // rests between two words outlast the idle stop, and the next tone must find the stream
  // still running.
  std::int64_t since = synth_->silentSince();
  if (lastSegmentEnd_ > -1e299) since = std::max(since, synth_->sampleAt(lastSegmentEnd_));
  since = std::max(since, receiverEndSample_);
  const bool silent = synth_->quiet() && queue_.empty() && !receiver_ && synth_->position() >= since;
  quietSamples_.store(silent ? synth_->position() - since : -1, std::memory_order_release);
}

}  // namespace console
