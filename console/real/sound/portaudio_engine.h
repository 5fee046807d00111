#pragma once
// The inside of the PortAudio sink, shared by its two halves: the device and its callback
// (portaudio_stream.cpp) and the device thread that decides when the stream runs
// (portaudio_sink.cpp).

#include <portaudio.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "console/real/sound/device_thread.h"
#include "console/real/sound/portaudio_sink.h"
#include "console/real/sound/timeline_renderer.h"

namespace console {
namespace portaudio_detail {

inline constexpr double kPreferredRate = 48000;

// The device's block and how many of them it keeps queued.
struct StreamShape {
  double blockSeconds;
  int blocks;
};
// Prompt: 5.3 ms blocks, a typed key heard about 25 ms later at two hundred wake-ups a second
// while it sounds. Relaxed: 21 ms blocks where nothing waits for the sound (each tone heard
// about 0.1 s after its moment), a quarter of the wake-ups. None at a menu: the stream is
// closed. PortAudio keeps one block more than asked for on the device.
inline constexpr StreamShape kPromptShape{256 / kPreferredRate, 2};
inline constexpr StreamShape kRelaxedShape{1024 / kPreferredRate, 2};
// Callbacks of a start-up burst after which the timeline is tied to the clock regardless.
inline constexpr int kMaxBurst = 8;
inline constexpr double kCheckSeconds = 0.1;

inline std::int64_t nanos(double seconds) { return std::llround(seconds * 1e9); }

}  // namespace portaudio_detail

struct PortAudioSink::Engine : DeviceThreadState {
  explicit Engine(const SoundOptions& o) : options(o) {}

  const SoundOptions options;

  // Owned by the device thread.
  bool initialized = false;
  PaStream* stream = nullptr;
  PaStreamParameters outputParams{};
  double sampleRate = portaudio_detail::kPreferredRate;
  unsigned long framesPerBuffer = 256;
  std::atomic<double> deviceLatency{0};
  // The callback's own; reset by start().
  std::atomic<bool> anchorPending{false};
  std::atomic<double> startReturned{-1};  // when Pa_StartStream returned; -1 before
  double previousCallback = -1;
  bool previousPaced = false;
  int burstCallbacks = 0;

  std::atomic<std::int64_t> lastCallbackNs{0};

  void run();
  bool initialize(std::string& why);
  PaDeviceIndex chooseDevice();
  void service();
  void open();
  bool start(std::string& why);
  void abortStream();
  void closeStream();
  void release();
  void lose(const std::string& reason);
  int render(float* out, unsigned long frames, PaStreamCallbackFlags flags);
};

}  // namespace console
