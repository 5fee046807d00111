// The libpulse sink's connection to the server: the context, the playback stream and the
// server's write requests, answered on libpulse's own thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/glyphs.h"
#include "console/real/sound/pulse_engine.h"
#include "console/steady_clock.h"

namespace console {

using namespace pulse_detail;

void PulseSink::Engine::notifyState() {
  MutexLock lock(mutex);
  wake = true;
  wakeDevice.notify_all();
  stateChanged.notify_all();
}

template <typename Done>
bool PulseSink::Engine::waitFor(double timeout, Done done) {
  MutexLock lock(mutex);
  return stateChanged.wait_for(lock.waitable(), std::chrono::duration<double>(timeout), done);
}

void PulseSink::Engine::onContextState(pa_context* c, void* user) {
  auto* e = static_cast<Engine*>(user);
  const pa_context_state_t state = pa_context_get_state(c);
  e->contextState.store(state);
  if (!PA_CONTEXT_IS_GOOD(state)) e->lostNow.store(true);
  e->notifyState();
}

void PulseSink::Engine::onStreamState(pa_stream* s, void* user) {
  auto* e = static_cast<Engine*>(user);
  const pa_stream_state_t state = pa_stream_get_state(s);
  e->streamState.store(state);
  // A stream that fails to connect is answered by startStream(); one that fails later is lost.
  if (state == PA_STREAM_FAILED && e->streamRunning.load()) e->lostNow.store(true);
  e->notifyState();
}

// libpulse's thread, with the loop locked: renders what the server asks for.
void PulseSink::Engine::onWrite(pa_stream* s, std::size_t bytes, void* user) {
  auto* e = static_cast<Engine*>(user);
  e->loopLock.assertHeld();
  const double now = steadySeconds();
  e->lastRequestNs.store(nanos(now), std::memory_order_relaxed);
  e->requests.fetch_add(1, std::memory_order_relaxed);
  e->callbacks.fetch_add(1, std::memory_order_relaxed);
  e->requestBytes.store(bytes, std::memory_order_relaxed);
  bytes = e->framesToWrite(now, bytes / sizeof(float)) * sizeof(float);
  if (e->timeline.anchorPending()) e->firstWriteAt = now;
  std::int64_t offset = 0;
  pa_seek_mode_t seek = PA_SEEK_RELATIVE;
  const bool writes = bytes >= sizeof(float) && !e->timeline.anchorPending();
  if (writes && e->resyncDue) {
    // The server plays on past all we wrote and keeps dropping what lands behind its read
    // position: what we write next goes where its moment is due to sound, counted from that
    // position and less what the server holds beyond it before it sounds.
    const double ahead = e->timeline.renderedUntil() + e->timeline.lag() - now - e->heldBeyondRead;
    offset =
        std::max<std::int64_t>(0, std::llround(ahead * kRate)) * static_cast<std::int64_t>(sizeof(float));
    seek = PA_SEEK_RELATIVE_ON_READ;
    e->resyncs.fetch_add(1, std::memory_order_relaxed);
    e->resyncDue = false;
  }
  const bool askWhetherHeard = writes && e->ranDry.exchange(false, std::memory_order_relaxed);
  while (bytes >= sizeof(float)) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(s, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, bytes) / sizeof(float) * sizeof(float);
    e->timeline.render(static_cast<float*>(data), size / sizeof(float), now);
    if (pa_stream_write(s, data, size, nullptr, offset, seek) < 0) return;
    offset = 0;
    seek = PA_SEEK_RELATIVE;
    bytes -= size;
  }
  if (askWhetherHeard) {
    if (pa_operation* asked = pa_stream_update_timing_info(s, &Engine::onTimingAfterUnderflow, e)) {
      pa_operation_unref(asked);
    }
  } else if (!e->timeline.anchorPending() && now - e->lastRateLook >= kRateLookSeconds) {
    e->lastRateLook = now;
    if (pa_operation* asked = pa_stream_update_timing_info(s, &Engine::onTimingForRate, e)) {
      pa_operation_unref(asked);
    }
  }
}

// Where the server plays against what we wrote: the moment on the program's clock whose sound
// plays now lies what the server holds (its queue, and the sink's latency beyond its read
// position) before the end of what we wrote. Its distance from the clock is the lag, and the
// program's clock runs a little faster while the device plays ahead of that lag (its clock is
// faster than the machine's) and a little slower while it falls behind, so the device takes
// just what the timeline renders, run long: every rest stays as timed, and no queue runs dry.
void PulseSink::Engine::onTimingForRate(pa_stream* s, int success, void* user) {
  auto* e = static_cast<Engine*>(user);
  e->loopLock.assertHeld();
  const pa_timing_info* timing = success != 0 ? pa_stream_get_timing_info(s) : nullptr;
  if (timing == nullptr || timing->read_index_corrupt != 0 || timing->write_index_corrupt != 0) return;
  const double now = steadySeconds();
  if (now - e->firstWriteAt < kLagSettleSeconds) return;
  const double held = static_cast<double>(timing->write_index - timing->read_index) / sizeof(float) / kRate +
                      static_cast<double>(timing->sink_usec) / 1e6;
  // The server's figures are those of the moment it answered; an answer that comes late (or a
  // wall clock that was set meanwhile: the stamp is on it) says nothing of the rate.
  const double age = static_cast<double>(pa_timeval_age(&timing->timestamp)) / 1e6;
  if (age > kLateAnswerSeconds) return;
  const double lag = now - age - (e->timeline.renderedUntil() - held);
  // A timeline moved on purpose (a loss, a write placed anew) has a lag of its own.
  const std::uint64_t moves = e->timeline.moves() + e->resyncs.load(std::memory_order_relaxed);
  if (e->lagToKeep < 0 || moves != e->movesSeen) {
    e->movesSeen = moves;
    e->lagToKeep = lag;
    e->lastLagAt = now;
    e->lagKept.store(lag, std::memory_order_relaxed);
    return;
  }
  const double dt = std::min(now - e->lastLagAt, 1.0);
  e->lastLagAt = now;
  const double ahead = e->lagToKeep - lag;  // how far the device plays ahead of the lag kept
  // A rate parts the two by a fraction of a millisecond between two looks; what is off by more
  // (a server catching up after a stall, this process just back from a stop) must not wind
  // the device's rate up.
  const double heard = std::clamp(ahead, -kLagStepSeconds, kLagStepSeconds);
  e->driftRate = std::clamp(e->driftRate + kDriftGain * heard * dt, -kMostDrift, kMostDrift);
  setClockRate(1 + std::clamp(e->driftRate + kLagGain * ahead, -kMostDrift, kMostDrift));
}

// After an underflow, once we have written again: where the server reads against what we
// wrote. Where what we wrote reaches past its read position the server has our sound in
// front of it again, and itself rewinds to play what came late in its place (a sink that
// cannot rewind plays what was not yet due there), so every later tone stays where it was.
// Where it does not, write after write for a tenth of a second, the server's read position
// has run ahead of the moments we write, and every later write would be dropped as well:
// the next one is placed anew.
void PulseSink::Engine::onTimingAfterUnderflow(pa_stream* s, int success, void* user) {
  auto* e = static_cast<Engine*>(user);
  e->loopLock.assertHeld();
  const pa_timing_info* timing = success != 0 ? pa_stream_get_timing_info(s) : nullptr;
  if (timing == nullptr || timing->read_index_corrupt != 0 || timing->write_index_corrupt != 0) return;
  if (timing->write_index > timing->read_index) {
    e->behindSince = -1;
    return;
  }
  // On a busy machine the server may be past what we wrote only for a moment, while it
  // catches up after a stall: ask again after each write, and place anew only when it
  // stays so.
  const double now = steadySeconds();
  if (e->behindSince < 0) e->behindSince = now;
  if (now - e->behindSince < kBehindSeconds) {
    e->ranDry.store(true, std::memory_order_relaxed);
    return;
  }
  e->behindSince = -1;
  e->resyncDue = true;
  e->heldBeyondRead = static_cast<double>(timing->sink_usec) / 1e6;
}

// What to write of what the server asks for: all of it, as long as that keeps the timeline
// behind the clock, so the server's own clock paces what it gets and a tone asked for now is
// never rendered too soon. Half the margin the timeline keeps behind the clock may be used up
// when the server asks for it early (a sink that rewinds for another client re-reads our queue),
// and no rest is ever lengthened or shortened to give it more. After this process was stopped
// (Ctrl-Z) the server has played on through silence past all we wrote and asks for that time
// too: it gets it, rendered from the timeline (silence, the stop having faded the tone out), so
// our queue reaches the server's read position again and the timeline the clock.
// Half of the margin behind the clock is the server's to take; the other half is kept for a
// tone handed over at the last moment, or a little late, by a program thread slowed down.
// The first block of a stream is at most what the server is to hold.
std::size_t PulseSink::Engine::framesToWrite(double now, std::size_t wanted) {
  if (timeline.anchorPending()) return queuedFrames > 0 ? std::min(wanted, queuedFrames) : wanted;
  return std::min(wanted, timeline.dueFrames(now, wanted, timeline.margin() / 2));
}

// The server ran out of our sound and played on through silence (there is no pre-buffering):
// it asks for that time next, and gets it; after that write, onTimingAfterUnderflow looks at
// whether the server has our sound in front of it again.
void PulseSink::Engine::onUnderflow(pa_stream*, void* user) {
  auto* e = static_cast<Engine*>(user);
  e->underflows.fetch_add(1, std::memory_order_relaxed);
  e->ranDry.store(true, std::memory_order_relaxed);
}

bool PulseSink::Engine::connectContext(double timeout) {
  lostNow.store(false);
  loopLock.lock();
  context = pa_context_new(pa_threaded_mainloop_get_api(loop), "ditdah");
  const bool made = context != nullptr;
  if (made) {
    contextState.store(PA_CONTEXT_UNCONNECTED);
    pa_context_set_state_callback(context, &Engine::onContextState, this);
    // Never spawn a server: where none runs, the ALSA sink is the one to use.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      contextState.store(PA_CONTEXT_FAILED);
    }
  }
  loopLock.unlock();
  if (!made) return false;
  waitFor(timeout, [&]() REQUIRES(mutex) {
    const int state = contextState.load();
    return quit || state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(static_cast<pa_context_state_t>(state));
  });
  if (contextState.load() == PA_CONTEXT_READY) {
    askWhichServer();
    return true;
  }
  dropContext();
  return false;
}

// Which server answers: PipeWire's pulse server keeps a stream with a short queue whole
// beside any other client. PulseAudio's own, asked to adjust the latency, keeps half the
// target as our queue (the other half is the sink's) and asks for more only once a whole
// request is missing from that half: with a short target, only when the queue is nearly
// empty, and after one late answer every answer came late (a hundred underflows and more in
// 45 s of sending). There the stream asks for early requests instead: the server asks as soon
// as a request's worth is missing, and its sink holds no more than a request. A server that
// does not say within the time is taken as PulseAudio.
void PulseSink::Engine::askWhichServer() {
  onPipeWire.store(false);
  struct Answer {
    Engine* engine;
    std::atomic<bool> done{false};
  };
  auto answer = std::make_shared<Answer>();
  answer->engine = this;
  loopLock.lock();
  auto* held = new std::shared_ptr<Answer>(answer);
  pa_operation* question = pa_context_get_server_info(
      context,
      [](pa_context*, const pa_server_info* info, void* user) {
        auto* a = static_cast<std::shared_ptr<Answer>*>(user);
        if (info != nullptr && info->server_name != nullptr) {
          (*a)->engine->onPipeWire.store(std::string_view(info->server_name).find("PipeWire") !=
                                         std::string_view::npos);
        }
        (*a)->done.store(true);
        (*a)->engine->notifyState();
        delete a;
      },
      held);
  if (question == nullptr) delete held;
  loopLock.unlock();
  if (question == nullptr) return;
  pa_operation_unref(question);
  waitFor(0.5, [&]() REQUIRES(mutex) { return quit || answer->done.load(); });
}

void PulseSink::Engine::dropContext() {
  dropStream();
  loopLock.lock();
  if (context != nullptr) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }
  loopLock.unlock();
  contextState.store(PA_CONTEXT_UNCONNECTED);
}

bool PulseSink::Engine::connectStream(const char* device, std::string& why) {
  const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kRate), 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  relaxed = relaxedWanted.load();
  const PulseStreamShape& shape =
      relaxed ? shapes.relaxed : (onPipeWire.load() ? shapes.prompt : shapes.promptOnPulseAudio);
  attr.tlength = bytesFor(shape.targetSeconds);
  // No pre-buffering: after an underrun (this process starved of time) the server plays on,
  // and what comes late is dropped instead of delaying every tone after it.
  attr.prebuf = 0;
  attr.minreq = bytesFor(shape.requestSeconds);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  timeline.restart(shape.marginSeconds, shape.queuedSeconds);
  streamState.store(PA_STREAM_UNCONNECTED);
  loopLock.lock();
  requestFrames = attr.minreq / sizeof(float);
  queuedFrames = static_cast<std::size_t>(std::lround(shape.queuedSeconds * kRate));
  ranDry.store(false);
  resyncDue = false;
  behindSince = -1;
  stream = pa_stream_new(context, "tone", &sampleFormat, nullptr);
  int error = PA_ERR_INTERNAL;
  if (stream != nullptr) {
    pa_stream_set_state_callback(stream, &Engine::onStreamState, this);
    pa_stream_set_write_callback(stream, &Engine::onWrite, this);
    pa_stream_set_underflow_callback(stream, &Engine::onUnderflow, this);
    const auto flags = static_cast<pa_stream_flags_t>(shape.earlyRequests ? PA_STREAM_EARLY_REQUESTS
                                                                          : PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, device, &attr, flags, nullptr, nullptr) < 0) {
      streamState.store(PA_STREAM_FAILED);
    }
  }
  loopLock.unlock();
  waitFor(1.0, [&] {
    const int state = streamState.load();
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(static_cast<pa_stream_state_t>(state));
  });
  if (streamState.load() == PA_STREAM_READY) {
    loopLock.lock();
    pa_usec_t usec = 0;
    int negative = 0;
    if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream); got != nullptr) {
      latency.store(static_cast<double>(got->tlength) / sizeof(float) / kRate);
    }
    if (pa_stream_get_latency(stream, &usec, &negative) == 0 && negative == 0) {
      latency.store(static_cast<double>(usec) / 1e6);
    }
    // The device plays at the rate it did before; the lag is taken again once it has settled.
    lagToKeep = -1;
    lastRateLook = -1e300;
    setClockRate(1 + driftRate);
    loopLock.unlock();
    return true;
  }
  loopLock.lock();
  error = pa_context_errno(context);
  loopLock.unlock();
  dropStream();
  why = pa_strerror(error);
  return false;
}

// Whether the server has a sink of that name. Asked before connecting, because not every
// server refuses a stream for a sink it does not have: pipewire-pulse plays it on the default
// one. A server that does not say within the time is taken at its word when the stream
// connects.
bool PulseSink::Engine::sinkExists(const std::string& name, std::string& why) {
  struct Answer {
    Engine* engine;
    std::atomic<int> found{-1};  // -1 until the server has answered
  };
  auto answer = std::make_shared<Answer>();
  answer->engine = this;
  loopLock.lock();
  // The callback's copy keeps the answer alive if the wait below gives up first.
  auto* held = new std::shared_ptr<Answer>(answer);
  pa_operation* lookup = pa_context_get_sink_info_by_name(
      context, name.c_str(),
      [](pa_context* c, const pa_sink_info* info, int eol, void* user) {
        auto* a = static_cast<std::shared_ptr<Answer>*>(user);
        if (info != nullptr) (*a)->found.store(1);
        if (eol != 0) {
          if ((*a)->found.load() < 0) {
            (*a)->found.store(eol < 0 && pa_context_errno(c) == PA_ERR_NOENTITY ? 0 : 1);
          }
          (*a)->engine->notifyState();
          delete a;
        }
      },
      held);
  if (lookup == nullptr) delete held;
  loopLock.unlock();
  if (lookup == nullptr) return true;
  pa_operation_unref(lookup);
  waitFor(1.0, [&]() REQUIRES(mutex) { return quit || answer->found.load() >= 0; });
  if (answer->found.load() != 0) return true;
  why = pa_strerror(PA_ERR_NOENTITY);
  return false;
}

bool PulseSink::Engine::startStream(std::string& why) {
  if (contextState.load() != PA_CONTEXT_READY || lostNow.load()) {
    dropContext();
    if (!connectContext(0.5)) {
      why = "no sound server answered";
      return false;
    }
  }
  // An unknown sink: the default one plays, and the user is told after the end.
  const auto unknownDevice = [&]() REQUIRES(deviceThread) {
    useDevice = false;
    MutexLock lock(mutex);
    deviceNote = "ditdah1: no sound device \"" + printableName(options.device) + "\" (" + why + ")";
  };
  bool named = useDevice && !options.device.empty();
  if (named && !sinkExists(options.device, why)) {
    unknownDevice();
    named = false;
  }
  startedAt = steadySeconds();
  lastRequestNs.store(nanos(startedAt));
  requests.store(0);
  if (!connectStream(named ? options.device.c_str() : nullptr, why)) {
    if (!named || lostNow.load()) return false;
    unknownDevice();
    if (!connectStream(nullptr, why)) return false;
  }
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
  return true;
}

void PulseSink::Engine::dropStream() {
  loopLock.lock();
  if (stream != nullptr) {
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    setClockRate(1);  // no device plays: the machine's rate
  }
  loopLock.unlock();
  running = false;
  streamRunning.store(false);
}

}  // namespace console
