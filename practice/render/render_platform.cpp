#include "practice/render/render_platform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace practice {

namespace {

// With band conditions the noise goes on a little after the last tone, as the receiver's
// filter rings out and a decoder sees the end of the last character.
constexpr double kReceiverTail = 0.5;
// The receiver's end is rendered in steps this small, so little silence follows its fade.
constexpr std::size_t kEndStep = 64;

console::SynthesizerConfig configFor(double sampleRate) {
  console::SynthesizerConfig config;
  config.sampleRate = sampleRate;
  return config;
}

}  // namespace

RenderSink::RenderSink(double sampleRate, double leadIn, Output output)
    : synth_(configFor(sampleRate)), output_(std::move(output)) {
  synth_.setTimeOfNextSample(-leadIn);
}

void RenderSink::play(const console::ToneSegment& segment) {
  while (!synth_.play(segment)) renderUntil(synth_.position() + static_cast<std::int64_t>(kBlock));
  end_ = std::max(end_, segment.end);
  // Every later segment starts where this one ends, and its rise begins at most half a ramp
  // earlier; whether this tone joins the next is decided no earlier either. So everything up
  // to a little before this segment's end is known now.
  const console::SynthesizerConfig margin;
  renderUntil(synth_.sampleAt(segment.end - 2 * margin.rampSeconds));
}

void RenderSink::finish() {
  renderUntil(synth_.sampleAt(end_));
  while (!synth_.quiet()) renderUntil(synth_.position() + 1);
  if (receiver_) {
    renderUntil(synth_.position() + std::llround(kReceiverTail * synth_.sampleRate()));
    flush();
    // The receiver fades out as a live run's does, once the second station ends its character.
    receiver_->finish();
    while (!receiver_->finished()) {
      renderUntil(synth_.position() + static_cast<std::int64_t>(kEndStep));
      flush();
    }
  }
  flush();
}

double RenderSink::renderedSeconds() const {
  return static_cast<double>(synth_.position()) / synth_.sampleRate();
}

void RenderSink::renderUntil(std::int64_t sample) {
  while (synth_.position() < sample) {
    const auto room = static_cast<std::int64_t>(kBlock - filled_);
    const auto frames = static_cast<std::size_t>(std::min(room, sample - synth_.position()));
    synth_.render(block_.data() + filled_, frames);
    filled_ += frames;
    if (filled_ == kBlock) flush();
  }
}

void RenderSink::flush() {
  if (filled_ == 0) return;
  if (receiver_) receiver_->process(block_.data(), filled_);
  output_(block_.data(), filled_);
  filled_ = 0;
}

void RenderPlatform::waitUntil(double deadline, bool wakeOnKey) {
  // No key ever comes: a wait for one alone would last for ever.
  if (wakeOnKey && deadline == console::kForever) throw std::logic_error("a render waits for no key");
  now_ = std::max(now_, deadline);
}

}  // namespace practice
