#include "console/real/pulse_sink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/real/timeline_renderer.h"
#include "console/steady_clock.h"

namespace console {
namespace {

constexpr double kRate = 48000;
constexpr double kCheckSeconds = 0.1;  // the device thread's look at a running stream
// A stream's first request to play may take this long on a server whose output was idle.
constexpr double kFirstRequestSeconds = 2.0;

std::int64_t nanos(double seconds) { return std::llround(seconds * 1e9); }
double seconds(std::int64_t ns) { return static_cast<double>(ns) / 1e9; }
std::uint32_t bytesFor(double secs) {
  return static_cast<std::uint32_t>(std::lround(secs * kRate)) * sizeof(float);
}

}  // namespace

struct PulseSink::Engine {
  Engine(const SoundOptions& o, const PulseStreamShapes& s) : options(o), shapes(s) {}

  const SoundOptions options;
  const PulseStreamShapes shapes;
  TimelineRenderer timeline;

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;  // guarded by the loop's lock
  pa_stream* stream = nullptr;    // guarded by the loop's lock

  mutable std::mutex mutex;
  mutable std::condition_variable wakeDevice;
  mutable std::condition_variable stateChanged;
  bool wake = false;
  bool quit = false;
  bool finished = false;
  std::string failure;      // why it went silent the first time
  std::string deviceNote;   // an unknown device name, said once after the end

  // The device thread's own.
  bool running = false;
  bool useDevice = true;  // false once the named sink proved unknown
  double retryAt = 0;
  double startedAt = 0;

  std::atomic<bool> streamRunning{false};
  std::atomic<bool> relaxedWanted{false};
  bool relaxed = false;  // the shape of the stream that runs
  std::atomic<bool> failed{false};
  std::atomic<bool> everFailed{false};
  std::atomic<bool> opened{false};
  std::atomic<bool> asked{false};
  std::atomic<bool> lostNow{false};  // set on libpulse's thread when the server goes away
  std::atomic<int> streamState{PA_STREAM_UNCONNECTED};
  std::atomic<int> contextState{PA_CONTEXT_UNCONNECTED};
  std::atomic<std::int64_t> lastRequestNs{0};
  std::atomic<std::int64_t> requests{0};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> underflows{0};
  std::atomic<std::uint64_t> streamStarts{0};
  std::atomic<std::uint64_t> losses{0};
  std::atomic<std::uint64_t> requestBytes{0};
  std::atomic<double> latency{0};

  bool connectContext(double timeout);
  void dropContext();
  bool startStream(std::string& why);
  bool connectStream(const char* device, std::string& why);
  void dropStream();
  void run();
  void service();
  void lose(const std::string& reason);
  void notifyState();
  template <typename Done>
  bool waitFor(double timeout, Done done);

  static void onContextState(pa_context* c, void* user);
  static void onStreamState(pa_stream* s, void* user);
  static void onWrite(pa_stream* s, std::size_t bytes, void* user);
  static void onUnderflow(pa_stream* s, void* user);
};

void PulseSink::Engine::notifyState() {
  std::lock_guard lock(mutex);
  wake = true;
  wakeDevice.notify_all();
  stateChanged.notify_all();
}

template <typename Done>
bool PulseSink::Engine::waitFor(double timeout, Done done) {
  std::unique_lock lock(mutex);
  return stateChanged.wait_for(lock, std::chrono::duration<double>(timeout), done);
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
  const double now = steadySeconds();
  e->lastRequestNs.store(nanos(now), std::memory_order_relaxed);
  e->requests.fetch_add(1, std::memory_order_relaxed);
  e->callbacks.fetch_add(1, std::memory_order_relaxed);
  e->requestBytes.store(bytes, std::memory_order_relaxed);
  // The server asks early now and then; what is not due yet is written at its next request.
  bytes = e->timeline.dueFrames(now, bytes / sizeof(float)) * sizeof(float);
  while (bytes >= sizeof(float)) {
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(s, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, bytes) / sizeof(float) * sizeof(float);
    e->timeline.render(static_cast<float*>(data), size / sizeof(float), now);
    if (pa_stream_write(s, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
}

void PulseSink::Engine::onUnderflow(pa_stream*, void* user) {
  static_cast<Engine*>(user)->underflows.fetch_add(1, std::memory_order_relaxed);
}

bool PulseSink::Engine::connectContext(double timeout) {
  lostNow.store(false);
  pa_threaded_mainloop_lock(loop);
  context = pa_context_new(pa_threaded_mainloop_get_api(loop), "ditdah");
  if (context != nullptr) {
    contextState.store(PA_CONTEXT_UNCONNECTED);
    pa_context_set_state_callback(context, &Engine::onContextState, this);
    // Never spawn a server: where none runs, PortAudio's ALSA path is the one to use.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      contextState.store(PA_CONTEXT_FAILED);
    }
  }
  pa_threaded_mainloop_unlock(loop);
  if (context == nullptr) return false;
  waitFor(timeout, [&] {
    const int state = contextState.load();
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(static_cast<pa_context_state_t>(state));
  });
  if (contextState.load() == PA_CONTEXT_READY) return true;
  dropContext();
  return false;
}

void PulseSink::Engine::dropContext() {
  dropStream();
  pa_threaded_mainloop_lock(loop);
  if (context != nullptr) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }
  pa_threaded_mainloop_unlock(loop);
  contextState.store(PA_CONTEXT_UNCONNECTED);
}

bool PulseSink::Engine::connectStream(const char* device, std::string& why) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kRate), 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  relaxed = relaxedWanted.load();
  const PulseStreamShape& shape = relaxed ? shapes.relaxed : shapes.prompt;
  attr.tlength = bytesFor(shape.targetSeconds);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = bytesFor(shape.requestSeconds);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  timeline.restart();
  streamState.store(PA_STREAM_UNCONNECTED);
  pa_threaded_mainloop_lock(loop);
  stream = pa_stream_new(context, "tone", &spec, nullptr);
  int error = PA_ERR_INTERNAL;
  if (stream != nullptr) {
    pa_stream_set_state_callback(stream, &Engine::onStreamState, this);
    pa_stream_set_write_callback(stream, &Engine::onWrite, this);
    pa_stream_set_underflow_callback(stream, &Engine::onUnderflow, this);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, device, &attr, flags, nullptr, nullptr) < 0) {
      streamState.store(PA_STREAM_FAILED);
    }
  }
  pa_threaded_mainloop_unlock(loop);
  waitFor(1.0, [&] {
    const int state = streamState.load();
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(static_cast<pa_stream_state_t>(state));
  });
  if (streamState.load() == PA_STREAM_READY) {
    pa_threaded_mainloop_lock(loop);
    pa_usec_t usec = 0;
    int negative = 0;
    if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream); got != nullptr) {
      latency.store(static_cast<double>(got->tlength) / sizeof(float) / kRate);
    }
    if (pa_stream_get_latency(stream, &usec, &negative) == 0 && negative == 0) {
      latency.store(static_cast<double>(usec) / 1e6);
    }
    pa_threaded_mainloop_unlock(loop);
    return true;
  }
  pa_threaded_mainloop_lock(loop);
  error = pa_context_errno(context);
  pa_threaded_mainloop_unlock(loop);
  dropStream();
  why = pa_strerror(error);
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
  const bool named = useDevice && !options.device.empty();
  startedAt = steadySeconds();
  lastRequestNs.store(nanos(startedAt));
  requests.store(0);
  if (!connectStream(named ? options.device.c_str() : nullptr, why)) {
    if (!named || lostNow.load()) return false;
    // An unknown sink: the default one plays, and the user is told after the end.
    useDevice = false;
    {
      std::lock_guard lock(mutex);
      deviceNote = "ditdah: no sound device \"" + options.device + "\" (" + why +
                   "); the default one played";
    }
    if (!connectStream(nullptr, why)) return false;
  }
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
  return true;
}

void PulseSink::Engine::dropStream() {
  pa_threaded_mainloop_lock(loop);
  if (stream != nullptr) {
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }
  pa_threaded_mainloop_unlock(loop);
  running = false;
  streamRunning.store(false);
}

// Silent until the next tone after the retry delay; never for good.
void PulseSink::Engine::lose(const std::string& reason) {
  dropContext();
  timeline.discardWaiting();
  losses.fetch_add(1);
  retryAt = steadySeconds() + options.retrySeconds;
  {
    std::lock_guard lock(mutex);
    if (failure.empty()) failure = reason;
    stateChanged.notify_all();
  }
  everFailed.store(true);
  failed.store(true);
}

void PulseSink::Engine::service() {
  const double now = steadySeconds();
  if (!running) {
    if (timeline.nothingWaits() && timeline.quiet()) return;
    if (failed.load() && now < retryAt) {
      timeline.discardWaiting();  // tones of the silent spell would only come late
      return;
    }
    std::string why;
    if (startStream(why)) {
      failed.store(false);
    } else {
      lose(why);
    }
    return;
  }
  if (lostNow.load()) {
    lose(contextState.load() == PA_CONTEXT_READY ? "the sound stream failed"
                                                 : "the sound server went away");
    return;
  }
  const double quietFor = now - seconds(lastRequestNs.load());
  const double allowed = requests.load() <= 1 ? kFirstRequestSeconds : options.stallSeconds;
  if (quietFor > allowed) {
    lose("the sound server stopped answering");
    return;
  }
  const std::int64_t quiet = timeline.quietSamples();
  // A stream of the other shape ends at the first silence; the next tone opens the new one.
  const bool reshape = relaxed != relaxedWanted.load() && quiet >= 0;
  if (!reshape && (quiet < 0 || static_cast<double>(quiet) < options.idleStopSeconds * kRate)) return;
  // Stop handshake with play(): it pushes, then reads streamRunning; we clear
  // streamRunning, then look at the queue. One of the two always sees the other.
  streamRunning.store(false);
  if (!timeline.nothingWaits()) {
    streamRunning.store(true);
    return;
  }
  dropStream();
}

void PulseSink::Engine::run() {
  std::unique_lock lock(mutex);
  double lastLook = steadySeconds();
  while (!quit) {
    if (running) {
      wakeDevice.wait_for(lock, std::chrono::duration<double>(kCheckSeconds),
                          [&] { return quit || wake; });
    } else {
      wakeDevice.wait(lock, [&] { return quit || wake; });
    }
    wake = false;
    if (quit) break;
    lock.unlock();
    // A look that comes far too late means this process was stopped (Ctrl-Z, a debugger):
    // the server did not fail to ask, it was us who could not answer.
    const double now = steadySeconds();
    if (running && now - lastLook > options.stallSeconds) {
      lastRequestNs.store(nanos(now));
      timeline.catchUp();
    }
    lastLook = now;
    service();
    lock.lock();
  }
  lock.unlock();
  dropContext();
  pa_threaded_mainloop_stop(loop);
  lock.lock();
  finished = true;
  stateChanged.notify_all();
}

PulseSink::PulseSink(const SoundOptions& options, const PulseStreamShapes& shapes,
                     double connectSeconds)
    : engine_(std::make_shared<Engine>(options, shapes)) {
  steadySeconds();  // the clock's origin is set here, never first on libpulse's thread
  Engine& e = *engine_;
  e.timeline.configure(kRate);
  e.loop = pa_threaded_mainloop_new();
  if (e.loop == nullptr || pa_threaded_mainloop_start(e.loop) < 0) {
    if (e.loop != nullptr) pa_threaded_mainloop_free(e.loop);
    e.loop = nullptr;
    return;
  }
  if (!e.connectContext(connectSeconds)) return;
  e.opened.store(true);
  std::thread([engine = engine_] { engine->run(); }).detach();
}

PulseSink::~PulseSink() {
  Engine& e = *engine_;
  if (e.loop == nullptr) return;
  if (!e.opened.load()) {
    pa_threaded_mainloop_stop(e.loop);
    pa_threaded_mainloop_free(e.loop);
    return;
  }
  std::unique_lock lock(e.mutex);
  e.quit = true;
  e.wakeDevice.notify_all();
  // A server that hangs must not hang the program's exit; the thread keeps the engine
  // alive until it returns (the loop is left to the process's end).
  e.stateChanged.wait_for(lock, std::chrono::milliseconds(500), [&] { return e.finished; });
}

void PulseSink::setUrgency(ToneUrgency urgency) {
  Engine& e = *engine_;
  const bool relaxed = urgency == ToneUrgency::Relaxed;
  if (e.relaxedWanted.exchange(relaxed) == relaxed || !e.streamRunning.load()) return;
  std::lock_guard lock(e.mutex);
  e.wake = true;
  e.wakeDevice.notify_one();
}

bool PulseSink::connected() const { return engine_->opened.load(); }

void PulseSink::play(const ToneSegment& segment) {
  Engine& e = *engine_;
  if (!e.opened.load(std::memory_order_relaxed)) return;
  if (segment.frequency != kRestFrequency) e.asked.store(true, std::memory_order_relaxed);
  if (!e.timeline.push(SinkEvent{false, segment})) return;
  if (!e.streamRunning.load()) {
    std::lock_guard lock(e.mutex);
    e.wake = true;
    e.wakeDevice.notify_one();
  }
}

void PulseSink::stop(double at) {
  Engine& e = *engine_;
  if (!e.opened.load(std::memory_order_relaxed)) return;
  if (!e.streamRunning.load() && e.timeline.nothingWaits()) return;
  e.timeline.push(SinkEvent{true, ToneSegment{kRestFrequency, at, at}});
}

std::string PulseSink::afterEndNote() const {
  const Engine& e = *engine_;
  std::lock_guard lock(e.mutex);
  std::string note = e.deviceNote;
  if (e.asked.load() && e.everFailed.load()) {
    if (!note.empty()) note += "\n";
    note += "ditdah: the sound went silent for a while (" + e.failure + ")";
  }
  return note;
}

bool PulseSink::waitUntilOpen(double) const { return engine_->opened.load(); }

SoundStats PulseSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s;
  s.open = e.opened.load();
  s.running = e.streamRunning.load();
  s.failed = e.failed.load();
  s.sampleRate = kRate;
  s.framesPerBuffer = static_cast<long>(e.requestBytes.load() / sizeof(float));
  s.deviceLatency = e.latency.load();
  s.renderLag = e.timeline.lag();
  s.callbacks = e.callbacks.load();
  s.underflows = e.underflows.load();
  s.lateSegments = e.timeline.lateSegments();
  s.streamStarts = e.streamStarts.load();
  s.losses = e.losses.load();
  s.closestAhead = e.timeline.closestAhead();
  s.shifts = e.timeline.shifts();
  s.lastOnsetRenderDelay = e.timeline.lastOnsetDelay();
  return s;
}

}  // namespace console
