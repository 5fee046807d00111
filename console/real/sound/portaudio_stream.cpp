// The PortAudio sink's device: opening it by name or as the default, starting and closing
// the stream, and the audio callback that renders the timeline.
#include <alsa/asoundlib.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>

#include "console/real/quiet_stderr.h"
#include "console/real/sound/portaudio_engine.h"
#include "console/steady_clock.h"

namespace console {

using namespace portaudio_detail;

namespace {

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

// PortAudio's device scan opens every PCM the ALSA configuration names, loading their
// plug-ins (encoders, JACK, a sound server's client: a dozen libraries, 10 MB and more) into
// ALSA's cache, beside its parsed configuration. Neither is needed once the scan is done or a
// stream is open; opening the next stream reads what it needs again, in a few milliseconds.
void letAlsaCachesGo() {
  snd_config_update_free_global();
  malloc_trim(0);
}

// Whether ALSA can open the default device or the named one (a busy one counts: the user is
// told so). Without either there is nothing to scan for, and the scan is not worth its memory.
bool alsaCanOpen(const std::string& named) {
  for (const std::string& name : {std::string("default"), named}) {
    if (name.empty()) continue;
    snd_pcm_t* pcm = nullptr;
    const int error = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0) snd_pcm_close(pcm);
    if (error == 0 || error == -EBUSY) return true;
  }
  return false;
}

int renderCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags flags, void* user) {
  return static_cast<PortAudioSink::Engine*>(user)->render(static_cast<float*>(output), frames, flags);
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
    // A first callback one block after the start had no burst before it (PortAudio filled the
    // device with silence itself, as on a card): the pace is already the device's.
    const double started = startReturned.load(std::memory_order_acquire);
    const bool firstAtPace =
        previousCallback < 0 && started >= 0 && now - started > 0.5 * block && now - started < 1.25 * block;
    const bool paced = firstAtPace || (pacedNow && previousPaced);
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
    deviceNote = "ditdah1: no sound device \"" + options.device + "\"; the default one played";
  }
  return Pa_GetDefaultOutputDevice();
}

bool PortAudioSink::Engine::initialize(std::string& why) {
  QuietStderr quiet;
  snd_lib_error_set_handler(&ignoreAlsaError);
  if (!alsaCanOpen(useDevice ? options.device : std::string())) {
    why = "no sound output device";
    return false;
  }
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
  outputParams.suggestedLatency = kPromptShape.blockSeconds * kPromptShape.blocks;
  sampleRate = kPreferredRate;
  if (Pa_IsFormatSupported(nullptr, &outputParams, kPreferredRate) != paFormatIsSupported) {
    sampleRate = info->defaultSampleRate;
  }
  timeline.configure(sampleRate);
  return true;
}

bool PortAudioSink::Engine::start(std::string& why) {
  if (!initialized && !initialize(why)) return false;
  QuietStderr quiet;
  if (stream == nullptr) {
    relaxed = relaxedWanted.load();
    const StreamShape shape = relaxed ? kRelaxedShape : kPromptShape;
    framesPerBuffer = static_cast<unsigned long>(std::lround(sampleRate * shape.blockSeconds));
    outputParams.suggestedLatency = shape.blocks * static_cast<double>(framesPerBuffer) / sampleRate;
    const PaError error = Pa_OpenStream(&stream, nullptr, &outputParams, sampleRate, framesPerBuffer,
                                        paClipOff, &renderCallback, this);
    letAlsaCachesGo();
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
  startReturned.store(-1);
  if (const PaError error = Pa_StartStream(stream); error != paNoError) {
    why = "the sound device did not start: " + errorText(error);
    return false;
  }
  startReturned.store(steadySeconds(), std::memory_order_release);
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
  return true;
}

// Never Pa_StopStream: it waits for the device to drain and can block for a second.
void PortAudioSink::Engine::abortStream() {
  if (!running) return;
  Pa_AbortStream(stream);
  running = false;
  streamRunning.store(false);
}

// Lets the device go while nothing sounds; the sound system stays up, so the next tone opens
// it again without a new device scan.
void PortAudioSink::Engine::closeStream() {
  QuietStderr quiet;
  abortStream();
  if (stream != nullptr) Pa_CloseStream(stream);
  stream = nullptr;
  letAlsaCachesGo();
}

// Closes the stream and the sound system (a device that failed: the next try scans again).
void PortAudioSink::Engine::release() {
  closeStream();
  QuietStderr quiet;
  if (initialized) Pa_Terminate();
  initialized = false;
  letAlsaCachesGo();
}

}  // namespace console
