#include "console/real/portaudio_sink.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/real/quiet_stderr.h"
#include "console/real/timeline_renderer.h"
#include "console/steady_clock.h"

namespace console {
namespace {

constexpr double kPreferredRate = 48000;
// About 10 ms blocks with two of them queued: a typed key is heard about 30 ms later, at
// about a hundred wake-ups a second while a run sounds (none at a menu: the stream is closed).
constexpr double kBufferSeconds = 512 / kPreferredRate;
// Callbacks of a start-up burst after which the timeline is tied to the clock regardless.
constexpr int kMaxBurst = 8;
constexpr double kCheckSeconds = 0.1;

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

// ALSA reports through its own hook; nothing of it may reach the terminal.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct PortAudioSink::Engine {
  explicit Engine(const SoundOptions& o) : options(o) {}

  const SoundOptions options;
  TimelineRenderer timeline;
  std::atomic<bool> streamRunning{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> everFailed{false};
  std::atomic<bool> opened{false};
  std::atomic<bool> asked{false};

  mutable std::mutex mutex;
  mutable std::condition_variable wakeDevice;
  mutable std::condition_variable stateChanged;
  bool wake = false;
  bool quit = false;
  bool finished = false;
  std::string failure;
  std::string deviceNote;

  // Owned by the device thread.
  bool initialized = false;
  bool running = false;
  bool useDevice = true;  // false once the named device proved unknown
  double retryAt = 0;
  PaStream* stream = nullptr;
  PaStreamParameters outputParams{};
  double sampleRate = kPreferredRate;
  unsigned long framesPerBuffer = 512;
  std::atomic<double> deviceLatency{0};
  // The callback's own; reset by start().
  std::atomic<bool> anchorPending{false};
  double previousCallback = -1;
  bool previousPaced = false;
  int burstCallbacks = 0;

  std::atomic<std::int64_t> lastCallbackNs{0};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> underflows{0};
  std::atomic<std::uint64_t> streamStarts{0};
  std::atomic<std::uint64_t> losses{0};

  void run();
  bool initialize(std::string& why);
  PaDeviceIndex chooseDevice();
  void service();
  bool start(std::string& why);
  void abortStream();
  void release();
  void lose(std::string reason);
  int render(float* out, unsigned long frames, PaStreamCallbackFlags flags);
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
    const bool pacedNow = previousCallback >= 0 && interval > 0.75 * block && interval < 1.25 * block;
    const bool paced = pacedNow && previousPaced;
    previousPaced = pacedNow;
    previousCallback = now;
    if (!paced && ++burstCallbacks < kMaxBurst) {
      std::fill(out, out + frames, 0.0f);
      return paContinue;
    }
    anchorPending.store(false, std::memory_order_relaxed);
    timeline.restart();
  }
  timeline.render(out, frames, now);
  return paContinue;
}

// The named device when there is one by that name (PortAudio's name, or the ALSA name it
// carries in brackets, such as "hw:0,0"), else the default.
PaDeviceIndex PortAudioSink::Engine::chooseDevice() {
  if (useDevice && !options.device.empty()) {
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      if (info == nullptr || info->maxOutputChannels < 1) continue;
      const std::string name = info->name;
      if (name == options.device || name.find("(" + options.device + ")") != std::string::npos) {
        return i;
      }
    }
    useDevice = false;
    std::lock_guard lock(mutex);
    deviceNote = "ditdah: no sound device \"" + options.device + "\"; the default one played";
  }
  return Pa_GetDefaultOutputDevice();
}

bool PortAudioSink::Engine::initialize(std::string& why) {
  QuietStderr quiet;
  snd_lib_error_set_handler(&ignoreAlsaError);
  if (const PaError error = Pa_Initialize(); error != paNoError) {
    why = "the sound system did not start: " + errorText(error);
    return false;
  }
  initialized = true;
  const PaDeviceIndex device = chooseDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (info == nullptr) {
    why = "no sound output device";
    return false;
  }
  outputParams = PaStreamParameters{};
  outputParams.device = device;
  outputParams.channelCount = 1;
  outputParams.sampleFormat = paFloat32;
  outputParams.suggestedLatency = kBufferSeconds;
  sampleRate = kPreferredRate;
  if (Pa_IsFormatSupported(nullptr, &outputParams, kPreferredRate) != paFormatIsSupported) {
    sampleRate = info->defaultSampleRate;
  }
  framesPerBuffer = static_cast<unsigned long>(std::lround(sampleRate * kBufferSeconds));
  outputParams.suggestedLatency = 2 * static_cast<double>(framesPerBuffer) / sampleRate;
  timeline.configure(sampleRate);
  return true;
}

bool PortAudioSink::Engine::start(std::string& why) {
  if (!initialized && !initialize(why)) return false;
  QuietStderr quiet;
  if (stream == nullptr) {
    const PaError error = Pa_OpenStream(&stream, nullptr, &outputParams, sampleRate,
                                        framesPerBuffer, paClipOff, &renderCallback, this);
    if (error != paNoError) {
      stream = nullptr;
      const bool busy = error == paDeviceUnavailable ||
                        (error == paUnanticipatedHostError && Pa_GetLastHostErrorInfo() != nullptr &&
                         Pa_GetLastHostErrorInfo()->errorCode == -16);
      why = std::string(busy ? "the sound device is busy: " : "the sound device did not open: ") +
            errorText(error);
      return false;
    }
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    deviceLatency.store(info != nullptr ? info->outputLatency : 0);
  }
  previousCallback = -1;
  previousPaced = false;
  burstCallbacks = 0;
  anchorPending.store(true);
  lastCallbackNs.store(nanos(steadySeconds()));
  if (const PaError error = Pa_StartStream(stream); error != paNoError) {
    why = "the sound device did not start: " + errorText(error);
    return false;
  }
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
  return true;
}

void PortAudioSink::Engine::run() {
  std::string why;
  if (initialize(why)) {
    // The device works. Let it go until the first tone: the loaded plug-ins cost resident
    // memory and a sound server's client thread keeps waking while they are held.
    release();
  } else {
    release();
    lose(why);
  }
  {
    std::lock_guard lock(mutex);
    opened.store(true);
    wake = true;  // tones may have come while the device opened
    stateChanged.notify_all();
  }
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
    // A look that comes far too late means this process was stopped (Ctrl-Z): the device
    // did not fail to call back, it was us who could not run.
    const double now = steadySeconds();
    if (running && now - lastLook > options.stallSeconds) {
      lastCallbackNs.store(nanos(now));
      timeline.catchUp();
    }
    lastLook = now;
    service();
    lock.lock();
  }
  lock.unlock();
  release();
  lock.lock();
  finished = true;
  stateChanged.notify_all();
}

void PortAudioSink::Engine::service() {
  const double now = steadySeconds();
  if (!running) {
    if (timeline.nothingWaits() && timeline.quiet()) return;
    if (failed.load() && now < retryAt) {
      timeline.discardWaiting();  // tones of the silent spell would only come late
      return;
    }
    std::string why;
    if (start(why)) {
      failed.store(false);
    } else {
      release();
      lose(why);
    }
    return;
  }
  if (now - static_cast<double>(lastCallbackNs.load()) / 1e9 > options.stallSeconds) {
    // Said first: closing a stream on a server that stopped answering waits for it.
    lose("the sound device stopped responding");
    release();
    return;
  }
  const std::int64_t quiet = timeline.quietSamples();
  if (quiet < 0 || static_cast<double>(quiet) < options.idleStopSeconds * sampleRate) return;
  // Stop handshake with play(): it pushes, then reads streamRunning; we clear
  // streamRunning, then look at the queue. One of the two always sees the other.
  streamRunning.store(false);
  if (!timeline.nothingWaits()) {
    streamRunning.store(true);
    return;
  }
  release();
}

// Never Pa_StopStream: it waits for the device to drain and can block for a second.
void PortAudioSink::Engine::abortStream() {
  if (!running) return;
  Pa_AbortStream(stream);
  running = false;
  streamRunning.store(false);
}

// Closes the stream and the sound system; start() takes them up again.
void PortAudioSink::Engine::release() {
  QuietStderr quiet;
  abortStream();
  if (stream != nullptr) Pa_CloseStream(stream);
  stream = nullptr;
  if (initialized) Pa_Terminate();
  initialized = false;
}

// Silent until the next tone after the retry delay; never for good.
void PortAudioSink::Engine::lose(std::string reason) {
  losses.fetch_add(1);
  retryAt = steadySeconds() + options.retrySeconds;
  {
    std::lock_guard lock(mutex);
    if (failure.empty()) failure = std::move(reason);
    stateChanged.notify_all();
  }
  everFailed.store(true);
  failed.store(true);
}

PortAudioSink::PortAudioSink(const SoundOptions& options)
    : engine_(std::make_shared<Engine>(options)) {
  steadySeconds();  // the clock's origin is set here, never first inside the callback
  engine_->timeline.configure(kPreferredRate);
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
  if (!e.timeline.push(SinkEvent{false, segment})) return;
  if (!e.streamRunning.load()) {
    std::lock_guard lock(e.mutex);
    e.wake = true;
    e.wakeDevice.notify_one();
  }
}

void PortAudioSink::stop(double at) {
  Engine& e = *engine_;
  // With nothing running and nothing waiting there is nothing to stop, and no reason to
  // wake the device.
  if (!e.streamRunning.load() && e.timeline.nothingWaits()) return;
  e.timeline.push(SinkEvent{true, ToneSegment{kRestFrequency, at, at}});
}

std::string PortAudioSink::afterEndNote() const {
  const Engine& e = *engine_;
  std::lock_guard lock(e.mutex);
  std::string note = e.deviceNote;
  if (!e.asked.load()) return note;
  if (!note.empty()) note += "\n";
  if (e.everFailed.load() && e.streamStarts.load() == 0) {
    note += "ditdah: ran without sound (" + e.failure + ")";
  } else if (e.everFailed.load()) {
    note += "ditdah: the sound went silent for a while (" + e.failure + ")";
  } else if (!e.opened.load()) {
    note += "ditdah: ran without sound (the sound device was still opening)";
  }
  if (note.back() == '\n') note.pop_back();
  return note;
}

bool PortAudioSink::waitUntilOpen(double timeoutSeconds) const {
  std::unique_lock lock(engine_->mutex);
  engine_->stateChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return engine_->opened.load(); });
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
