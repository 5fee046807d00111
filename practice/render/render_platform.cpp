#include "practice/render/render_platform.h"

#include <algorithm>
#include <stdexcept>

namespace practice {

namespace {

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
  if (filled_ > 0) output_(block_.data(), filled_);
  filled_ = 0;
}

void RenderPlatform::waitUntil(double deadline, bool wakeOnKey) {
  // No key ever comes: a wait for one alone would last for ever.
  if (wakeOnKey && deadline == console::kForever) throw std::logic_error("a render waits for no key");
  now_ = std::max(now_, deadline);
}

}  // namespace practice
