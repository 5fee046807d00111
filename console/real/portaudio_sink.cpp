#include "console/real/portaudio_sink.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "console/real/quiet_stderr.h"
#include "console/real/spsc_queue.h"
#include "console/steady_clock.h"
#include "console/synthesizer.h"

namespace console {
namespace {

constexpr double kPreferredRate = 48000;
constexpr double kBufferSeconds = 1024 / kPreferredRate;  // about 20 ms: few wake-ups
// Scheduling jitter of the program and the callback that the render lag absorbs.
constexpr double kMargin = 0.010;
// A paced callback that came late at the anchor makes the later ones look early. When a
// block gets this close to the clock, the timeline moves later within the next rest.
constexpr double kMinAhead = -0.002;
// After a (re)start the first tone begins this far into the stream, never at its very first
// samples, which a sound server that had suspended its output may swallow.
constexpr double kFirstToneLead = 0.0075;
// ... unless it was asked for so long ago that starting it late is better than a long lag.
constexpr double kMaxCatchUp = 0.2;
// Callbacks of a start-up burst after which the timeline is tied to the clock regardless.
constexpr int kMaxBurst = 8;

struct Event {
  bool stop = false;
  ToneSegment segment;
};

std::int64_t nanos(double seconds) { return std::llround(seconds * 1e9); }

std::string errorText(PaError error) {
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    if (info != nullptr && info->errorText != nullptr && info->errorText[0] != '\0') {
      return info->errorText;
    }
  }
  return Pa_GetErrorText(error);
}

}  // namespace

struct PortAudioSink::Engine {
  explicit Engine(const SoundOptions& o) : options(o) {}

  const SoundOptions options;
  SpscQueue<Event, 1024> queue;
  std::atomic<bool> streamRunning{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> opened{false};
  std::atomic<bool> asked{false};

  mutable std::mutex mutex;
  mutable std::condition_variable wakeDevice;
  mutable std::condition_variable stateChanged;
  bool wake = false;
  bool quit = false;
  bool finished = false;
  std::string failure;

  // Owned by the device thread; the synthesizer by the callback while the stream runs.
  bool initialized = false;
  bool running = false;
  PaStream* stream = nullptr;
  PaStreamParameters outputParams{};
  double sampleRate = kPreferredRate;
  unsigned long framesPerBuffer = 1024;
  std::atomic<double> deviceLatency{0};
  std::atomic<double> lag{0};
  std::optional<Synthesizer> synth;
  std::atomic<bool> anchorPending{false};
  double previousCallback = -1;  // the callback's own; reset by start()
  bool previousPaced = false;
  int burstCallbacks = 0;
  std::int64_t pendingShift = 0;  // samples to move the timeline later at the next rest

  std::atomic<std::int64_t> lastCallbackNs{0};
  std::atomic<std::int64_t> quietSamples{-1};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> underflows{0};
  std::atomic<std::uint64_t> lateSegments{0};
  std::atomic<std::uint64_t> streamStarts{0};
  std::atomic<double> closestAhead{-1};
  std::atomic<std::uint64_t> shifts{0};

  void run();
  bool open();
  void service();
  void start();
  PaError openStream();
  void abortStream();
  void release();
  void close();
  void fail(std::string reason);
  int render(float* out, unsigned long frames, PaStreamCallbackFlags flags);
  void anchor(double now);
};

namespace {
int renderCallback(const void*, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags, void* user) {
  return static_cast<PortAudioSink::Engine*>(user)->render(static_cast<float*>(output), frames,
                                                           flags);
}
}  // namespace

// The audio callback: no locks, no allocation, no system calls but the clock.
int PortAudioSink::Engine::render(float* out, unsigned long frames, PaStreamCallbackFlags flags) {
  const double now = steadySeconds();
  lastCallbackNs.store(nanos(now), std::memory_order_relaxed);
  callbacks.fetch_add(1, std::memory_order_relaxed);
  if ((flags & paOutputUnderflow) != 0) underflows.fetch_add(1, std::memory_order_relaxed);
  if (anchorPending.load(std::memory_order_acquire)) {
    // A started stream first fills the device's buffer in a burst of callbacks; their
    // timing says nothing about the pace that follows. They render silence, and the
    // timeline is tied to the first callback that comes at the device's own pace.
    const double interval = now - previousCallback;
    const double block = static_cast<double>(frames) / sampleRate;
    // Two intervals of about one block in a row: the burst is over.
    const bool pacedNow = previousCallback >= 0 && interval > 0.75 * block && interval < 1.25 * block;
    const bool paced = pacedNow && previousPaced;
    previousPaced = pacedNow;
    previousCallback = now;
    if (!paced && ++burstCallbacks < kMaxBurst) {
      std::fill(out, out + frames, 0.0f);
      return paContinue;
    }
    anchorPending.store(false, std::memory_order_relaxed);
    anchor(now);
  }
  while (const Event* event = queue.front()) {
    if (event->stop) {
      synth->stop(event->segment.start);
    } else if (!synth->play(event->segment)) {
      break;
    }
    queue.pop();
  }
  synth->render(out, frames);
  // How close this block came to moments whose tones may not have been asked for yet.
  const double ahead = synth->timeOfSample(synth->position()) - now;
  if (ahead > closestAhead.load(std::memory_order_relaxed)) {
    closestAhead.store(ahead, std::memory_order_relaxed);
  }
  if (ahead > kMinAhead) pendingShift = std::llround((ahead + kMargin) * sampleRate);
  if (pendingShift > 0 && synth->shiftWhileSilent(pendingShift)) {
    shifts.fetch_add(1, std::memory_order_relaxed);
    pendingShift = 0;
  }
  lateSegments.store(synth->lateSegments(), std::memory_order_relaxed);
  const bool quiet = synth->quiet() && queue.empty();
  quietSamples.store(quiet ? synth->position() - synth->silentSince() : -1,
                     std::memory_order_release);
  return paContinue;
}

// Ties the stream to the machine clock: the block being rendered now carries the moment
// one render lag ago, so every tone is known before its samples are due. The first tone
// of a (re)start, asked for while the stream started, begins a little into the stream.
void PortAudioSink::Engine::anchor(double now) {
  double next = now - lag.load(std::memory_order_relaxed);
  if (const Event* first = queue.front(); first != nullptr && !first->stop) {
    const double wanted = first->segment.start - kFirstToneLead;
    if (wanted < next && wanted > now - kMaxCatchUp) next = wanted;
  }
  synth->setTimeOfNextSample(next);
}

void PortAudioSink::Engine::run() {
  if (open()) {
    std::unique_lock lock(mutex);
    while (!quit) {
      if (running) {
        wakeDevice.wait_for(lock, std::chrono::milliseconds(100), [&] { return quit || wake; });
      } else {
        wakeDevice.wait(lock, [&] { return quit || wake; });
      }
      wake = false;
      if (quit) break;
      lock.unlock();
      service();
      lock.lock();
    }
  }
  close();
  std::lock_guard lock(mutex);
  finished = true;
  stateChanged.notify_all();
}

bool PortAudioSink::Engine::open() {
  PaError error = paNoError;
  {
    QuietStderr quiet;
    error = Pa_Initialize();
  }
  if (error != paNoError) {
    fail("the sound system did not start: " + errorText(error));
    return false;
  }
  initialized = true;
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (info == nullptr) {
    fail("no sound output device");
    return false;
  }
  PaStreamParameters params{};
  params.device = device;
  params.channelCount = 1;
  params.sampleFormat = paFloat32;
  params.suggestedLatency = kBufferSeconds;
  {
    QuietStderr quiet;
    if (Pa_IsFormatSupported(nullptr, &params, kPreferredRate) != paFormatIsSupported) {
      sampleRate = info->defaultSampleRate;
    }
    framesPerBuffer = static_cast<unsigned long>(std::lround(sampleRate * kBufferSeconds));
    params.suggestedLatency = static_cast<double>(framesPerBuffer) / sampleRate;
    SynthesizerConfig config;
    config.sampleRate = sampleRate;
    synth.emplace(config);
    outputParams = params;
    error = openStream();
  }
  if (error != paNoError) {
    stream = nullptr;
    const bool busy = error == paDeviceUnavailable ||
                      (error == paUnanticipatedHostError && Pa_GetLastHostErrorInfo() != nullptr &&
                       Pa_GetLastHostErrorInfo()->errorCode == -16);
    fail(std::string(busy ? "the sound device is busy: " : "the sound device did not open: ") +
         errorText(error));
    return false;
  }
  const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
  const double latency = streamInfo != nullptr ? streamInfo->outputLatency : 0;
  const double buffer = static_cast<double>(framesPerBuffer) / sampleRate;
  deviceLatency.store(latency);
  // At the device's pace each block is rendered one block before the next is due; a tone
  // must be known by then up to the block's last sample.
  lag.store(options.renderLag > 0 ? options.renderLag : buffer + kMargin);
  // The device works. Let it go until the first tone: an open stream keeps the sound
  // server's client thread waking, and the loaded plug-ins cost resident memory at a menu.
  release();
  std::lock_guard lock(mutex);
  opened.store(true);
  wake = true;  // tones may have come while the device opened
  stateChanged.notify_all();
  return true;
}

void PortAudioSink::Engine::service() {
  if (failed.load()) return;
  if (!running) {
    if (!queue.empty() || !synth->quiet()) start();
    return;
  }
  const double now = steadySeconds();
  if (now - static_cast<double>(lastCallbackNs.load()) / 1e9 > options.stallSeconds) {
    fail("the sound device stopped responding");
    return;
  }
  const std::int64_t quiet = quietSamples.load(std::memory_order_acquire);
  if (quiet < 0 || static_cast<double>(quiet) < options.idleStopSeconds * sampleRate) return;
  // Stop handshake with play(): it pushes, then reads streamRunning; we clear
  // streamRunning, then look at the queue. One of the two always sees the other.
  streamRunning.store(false);
  if (!queue.empty()) {
    streamRunning.store(true);
    return;
  }
  abortStream();
  release();
  if (!queue.empty() || !synth->quiet()) start();
}

PaError PortAudioSink::Engine::openStream() {
  QuietStderr quiet;
  const PaError error = Pa_OpenStream(&stream, nullptr, &outputParams, sampleRate,
                                      framesPerBuffer, paClipOff, &renderCallback, this);
  if (error != paNoError) stream = nullptr;
  return error;
}

// Closes the stream and the sound system; start() takes them up again.
void PortAudioSink::Engine::release() {
  QuietStderr quiet;
  if (stream != nullptr) Pa_CloseStream(stream);
  stream = nullptr;
  if (initialized) Pa_Terminate();
  initialized = false;
}

void PortAudioSink::Engine::start() {
  if (!initialized) {
    QuietStderr quiet;
    if (const PaError error = Pa_Initialize(); error != paNoError) {
      fail("the sound system did not start again: " + errorText(error));
      return;
    }
    initialized = true;
    outputParams.device = Pa_GetDefaultOutputDevice();
    if (outputParams.device == paNoDevice) {
      fail("no sound output device");
      return;
    }
  }
  if (stream == nullptr) {
    if (const PaError error = openStream(); error != paNoError) {
      fail("the sound device did not open again: " + errorText(error));
      return;
    }
  }
  previousCallback = -1;
  previousPaced = false;
  burstCallbacks = 0;
  pendingShift = 0;
  anchorPending.store(true);
  quietSamples.store(-1);
  lastCallbackNs.store(nanos(steadySeconds()));
  PaError error = paNoError;
  {
    QuietStderr quiet;
    error = Pa_StartStream(stream);
  }
  if (error != paNoError) {
    fail("the sound device did not start: " + errorText(error));
    return;
  }
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
}

// Never Pa_StopStream: it waits for the device to drain and can block for a second.
void PortAudioSink::Engine::abortStream() {
  if (!running) return;
  Pa_AbortStream(stream);
  running = false;
  streamRunning.store(false);
}

void PortAudioSink::Engine::close() {
  QuietStderr quiet;
  abortStream();
  if (stream != nullptr) Pa_CloseStream(stream);
  stream = nullptr;
  if (initialized) Pa_Terminate();
  initialized = false;
}

void PortAudioSink::Engine::fail(std::string reason) {
  {
    std::lock_guard lock(mutex);
    if (failure.empty()) failure = std::move(reason);
    stateChanged.notify_all();
  }
  failed.store(true);
  if (running) {
    QuietStderr quiet;
    abortStream();
  }
}

PortAudioSink::PortAudioSink(const SoundOptions& options)
    : engine_(std::make_shared<Engine>(options)) {
  steadySeconds();  // the clock's origin is set here, never first inside the callback
  std::thread([engine = engine_] { engine->run(); }).detach();
}

PortAudioSink::~PortAudioSink() {
  std::unique_lock lock(engine_->mutex);
  engine_->quit = true;
  engine_->wakeDevice.notify_all();
  // A device that hangs inside the sound system must not hang the program's exit; the
  // thread keeps the engine alive until it returns.
  engine_->stateChanged.wait_for(lock, std::chrono::milliseconds(500),
                                 [&] { return engine_->finished; });
}

void PortAudioSink::play(const ToneSegment& segment) {
  Engine& e = *engine_;
  if (segment.frequency != kRestFrequency) e.asked.store(true, std::memory_order_relaxed);
  if (e.failed.load(std::memory_order_relaxed)) return;
  if (!e.queue.push(Event{false, segment})) return;  // only when the device never came up
  if (!e.streamRunning.load()) {
    std::lock_guard lock(e.mutex);
    e.wake = true;
    e.wakeDevice.notify_one();
  }
}

void PortAudioSink::stop(double at) {
  Engine& e = *engine_;
  if (e.failed.load(std::memory_order_relaxed)) return;
  // With nothing running and nothing waiting there is nothing to stop, and no reason to
  // wake the device.
  if (!e.streamRunning.load() && e.queue.empty()) return;
  e.queue.push(Event{true, ToneSegment{kRestFrequency, at, at}});
}

std::string PortAudioSink::afterEndNote() const {
  const Engine& e = *engine_;
  if (!e.asked.load()) return {};
  std::lock_guard lock(e.mutex);
  if (e.failed.load()) return "ditdah1: ran without sound (" + e.failure + ")";
  if (!e.opened.load()) return "ditdah1: ran without sound (the sound device was still opening)";
  return {};
}

bool PortAudioSink::waitUntilOpen(double timeoutSeconds) const {
  std::unique_lock lock(engine_->mutex);
  engine_->stateChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
    return engine_->opened.load() || engine_->failed.load();
  });
  return engine_->opened.load() && !engine_->failed.load();
}

SoundStats PortAudioSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s;
  s.open = e.opened.load();
  s.running = e.streamRunning.load();
  s.failed = e.failed.load();
  s.sampleRate = s.open ? e.sampleRate : 0;
  s.framesPerBuffer = s.open ? static_cast<long>(e.framesPerBuffer) : 0;
  s.deviceLatency = e.deviceLatency.load();
  s.renderLag = e.lag.load();
  s.callbacks = e.callbacks.load();
  s.underflows = e.underflows.load();
  s.lateSegments = e.lateSegments.load();
  s.streamStarts = e.streamStarts.load();
  s.closestAhead = e.closestAhead.load();
  s.shifts = e.shifts.load();
  return s;
}

}  // namespace console
