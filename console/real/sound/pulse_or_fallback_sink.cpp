/*
 * Forwards calls to the libpulse sink until a background thread publishes its choice, then to the
 * fallback if one was made.
 */
#include "console/real/sound/pulse_or_fallback_sink.h"

#include <utility>

#include "console/thread_name.h"

namespace console {

PulseOrFallbackSink::PulseOrFallbackSink(const SoundOptions& options, Fallback fallback)
    : pulse_(options), fallback_(std::move(fallback)) {
  chooser_ = std::thread([this] {
    nameThisThread("ditdah-chooser");
    // The connection's own timeout ends the wait; this one only bounds it.
    if (!pulse_.waitUntilOpen(10)) other_ = fallback_();
    // Pairs with the acquire loads: whoever reads true also sees other_ written.
    chosen_.store(true, std::memory_order_release);
  });
}

// Waits out the chooser, which may still be using pulse_, fallback_ and other_.
PulseOrFallbackSink::~PulseOrFallbackSink() { chooser_.join(); }

void PulseOrFallbackSink::setUrgency(ToneUrgency urgency) {
  urgency_ = urgency;
  current().setUrgency(urgency);
}

ToneSink& PulseOrFallbackSink::current() {
  if (!chosen_.load(std::memory_order_acquire) || other_ == nullptr) return pulse_;
  // Urgency set before the switch reached only pulse_, so the first use passes on the latest.
  if (!handedUrgency_) {
    handedUrgency_ = true;
    other_->setUrgency(urgency_);
  }
  return *other_;
}

const ToneSink& PulseOrFallbackSink::decided() const {
  if (!chosen_.load(std::memory_order_acquire) || other_ == nullptr) return pulse_;
  return *other_;
}

}  // namespace console
