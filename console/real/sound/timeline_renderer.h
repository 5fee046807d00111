#pragma once
// The tone timeline as a sound device consumes it: tones handed over by the machine's thread
// through a lock-free ring, rendered block by block in the device's thread, a fixed lag
// behind the machine clock. The same for every device; only when and how big the blocks
// are differs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/band/band_processor.h"
#include "console/real/sound/spsc_queue.h"
#include "console/synthesizer.h"

namespace console {

struct SinkEvent {
  bool stop = false;
  ToneSegment segment;
  // Band conditions from segment.start: the receiver, whose ownership the event carries; or
  // their end at segment.start.
  BandProcessor* receiverStarts = nullptr;
  bool receiverEnds = false;
};

class TimelineRenderer {
 public:
  // Scheduling jitter of the program and of the device's thread that the lag absorbs, unless
  // a stream asks for its own. It must exceed the platform's tone grace for the stream's
  // urgency, so a tone that joins late is still ahead.
  static constexpr double kMargin = 0.010;

  // Producer side (the machine's thread).
  bool push(const SinkEvent& event) { return queue_.push(event); }
  bool nothingWaits() const { return queue_.empty(); }
  // The band conditions of a run from `at` to endReceiver's `at`, rendered at `rate`; false
  // when the ring is full (the receiver is then dropped).
  bool startReceiver(std::unique_ptr<BandProcessor> receiver, double at);
  bool endReceiver(double at);
  // The rate the device runs at, or will first: the rate a receiver is built for.
  double configuredRate() const { return rate_.load(std::memory_order_relaxed); }

  TimelineRenderer() = default;
  ~TimelineRenderer();
  TimelineRenderer(const TimelineRenderer&) = delete;
  TimelineRenderer& operator=(const TimelineRenderer&) = delete;

  // The device's side, while no stream runs.
  void configure(double sampleRate);
  void discardWaiting();  // a stream that cannot run: what waits would only come late
  // The next block rendered ties the timeline to the clock again: the lag between a moment
  // on the clock and its sound is chosen there, once, as `margin` behind the clock plus
  // `queued` seconds of sound the device is to hold, or plus that first block when `queued`
  // is 0.
  void restart(double margin = kMargin, double queued = 0);
  double margin() const { return margin_; }
  bool anchorPending() const { return anchorPending_; }
  // Any thread: the device truly lost time (an underrun, a suspended stream, this process
  // stopped by Ctrl-Z): the moments its blocks carry are long past. The timeline jumps to
  // the clock at the next silence, and the jump is counted; nothing else ever moves it.
  void lostTime() { lostTime_.store(true, std::memory_order_release); }
  // Any thread: tones handed over from now on wait in the ring, and only silence is rendered,
  // until restart() (a new stream) or release(). A silent stream about to be replaced holds
  // the tones of what follows, so none of them starts on it.
  void hold() { held_.store(true, std::memory_order_release); }
  void release() { held_.store(false, std::memory_order_release); }
  bool held() const { return held_.load(std::memory_order_acquire); }
  bool quiet() const {
    return synth_ && synth_->quiet() && queue_.empty() && !receiverOn_.load(std::memory_order_acquire);
  }

  // The device's thread, while the stream runs: fills `frames` samples handed to the device
  // at `now`. The first block after restart() ends the lag, less the block, before `now`
  // (kMargin before it when nothing is queued ahead); from then on each
  // block follows the one before, so the device's own clock (the frames it has taken) paces
  // the timeline and the lag chosen at the start is kept.
  void render(float* out, std::size_t frames, double now);

  // How many of `wanted` frames handed over at `now` carry only moments the margin past or
  // older. A device that may be given less than it asks for (a sound server asking early)
  // gets only those, so a tone asked for at the last moment is never rendered too soon.
  // With `margin` 0: how many of them carry moments up to `now` itself.
  std::size_t dueFrames(double now, std::size_t wanted) const { return dueFrames(now, wanted, margin_); }
  std::size_t dueFrames(double now, std::size_t wanted, double margin) const;
  // The moment on the clock from which `frames` more frames are due; the clock's now before
  // the first block of a stream.
  double dueAt(std::size_t frames, double now) const;

  // Any thread.
  // Samples of silence rendered since everything queued ended (rests included); negative
  // while something sounds or a rest still runs.
  std::int64_t quietSamples() const { return quietSamples_.load(std::memory_order_acquire); }
  double lag() const { return lag_.load(std::memory_order_relaxed); }
  // The moment on the clock up to which the timeline has been rendered for the device.
  double renderedUntil() const { return renderedUntil_.load(std::memory_order_acquire); }
  std::uint64_t lateSegments() const { return lateSegments_.load(std::memory_order_relaxed); }
  std::uint64_t moves() const { return moves_.load(std::memory_order_relaxed); }
  double closestAhead() const { return closestAhead_.load(std::memory_order_relaxed); }
  double lastOnsetDelay() const { return onsetDelay_.load(std::memory_order_relaxed); }

 private:
  void anchor(double now, std::size_t frames);
  void takeEvents();
  void follow(double now);
  bool takeReceiverEvent(const SinkEvent& event);
  void mixReceiver(float* out, std::size_t frames, std::int64_t first);
  void retireReceiver();
  void dropRetired();

  SpscQueue<SinkEvent, 1024> queue_;
  std::optional<Synthesizer> synth_;
  bool anchorPending_ = true;
  double margin_ = kMargin;
  double queued_ = 0;
  std::optional<double> onsetAsked_;
  double lastSegmentEnd_ = -1e300;  // machine time where the timeline handed over ends
  // Band conditions: the receiver of the run, its machine times, and those it has done with,
  // for the machine's thread to free (nothing is freed in the device's thread).
  std::unique_ptr<BandProcessor> receiver_;
  double receiverFrom_ = 0;
  double receiverUntil_ = 1e300;
  std::int64_t receiverEndSample_ = -1;  // where the last receiver's sound ended
  std::atomic<bool> receiverOn_{false};
  SpscQueue<BandProcessor*, 16> retired_;
  std::atomic<double> rate_{48000};
  std::atomic<bool> lostTime_{false};
  std::atomic<bool> held_{false};

  std::atomic<std::int64_t> quietSamples_{-1};
  std::atomic<double> lag_{0};
  std::atomic<double> renderedUntil_{-1e300};
  std::atomic<std::uint64_t> lateSegments_{0};
  std::atomic<std::uint64_t> moves_{0};
  std::atomic<double> closestAhead_{-1};
  std::atomic<double> onsetDelay_{0};
};

}  // namespace console
