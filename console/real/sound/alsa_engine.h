#pragma once
// The inside of the ALSA sink, shared by its two halves: the PCM, its parameters and the
// blocks written as it makes room (alsa_stream.cpp), and the device thread that decides when
// a stream runs (alsa_sink.cpp).

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "console/real/sound/alsa_sink.h"
#include "console/real/sound/device_thread.h"
#include "console/thread_annotations.h"

namespace console {
namespace alsa_detail {

inline constexpr unsigned kPreferredRate = 48000;

// The device's block (at 48 kHz), how many of them it holds, and how many the device thread
// writes at each wake-up. Prompt: 5.3 ms blocks, one a wake-up, a typed key heard about 25 ms
// later at two hundred wake-ups a second while it sounds. Relaxed: 21 ms blocks where nothing
// waits for the sound, two a wake-up (each tone heard about 0.1 s after its moment), an
// eighth of the wake-ups; a wake-up late by less than a block still finds one on the device.
// None at a menu: the PCM is closed.
struct StreamShape {
  unsigned long blockFrames;
  unsigned long blocks;
  unsigned long blocksPerWake;
};
inline constexpr StreamShape kPromptShape{256, 3, 1};
inline constexpr StreamShape kRelaxedShape{1024, 3, 2};
inline constexpr double kCheckSeconds = 0.1;

}  // namespace alsa_detail

struct AlsaSink::Engine : DeviceThreadState {
  explicit Engine(const SoundOptions& o) : options(o) {}

  const SoundOptions options;

  // The device thread's own (DeviceThreadState::deviceThread).
  snd_pcm_t* pcm GUARDED_BY(deviceThread) = nullptr;
  std::vector<pollfd> fds GUARDED_BY(deviceThread);
  snd_pcm_format_t format GUARDED_BY(deviceThread) = SND_PCM_FORMAT_FLOAT_LE;
  unsigned channels GUARDED_BY(deviceThread) = 1;
  unsigned rate GUARDED_BY(deviceThread) = alsa_detail::kPreferredRate;
  // What one wake-up writes: one block or more.
  snd_pcm_uframes_t wakeFrames GUARDED_BY(deviceThread) = 0;
  snd_pcm_uframes_t bufferFrames GUARDED_BY(deviceThread) = 0;
  // One block of the timeline, and the same in the device's format when it differs.
  std::vector<float> block GUARDED_BY(deviceThread);
  std::vector<unsigned char> deviceBlock GUARDED_BY(deviceThread);
  // The end of the last block, not yet taken, and how many frames of it.
  const unsigned char* unwrittenAt GUARDED_BY(deviceThread) = nullptr;
  snd_pcm_uframes_t unwritten GUARDED_BY(deviceThread) = 0;
  double lastProgress GUARDED_BY(deviceThread) = 0;  // the clock when the device last took a block
  // Its last poll said ready with no room for a block.
  bool wakesAtOnce GUARDED_BY(deviceThread) = false;
  std::string fault GUARDED_BY(deviceThread);  // why the running stream is gone

  // Read by stats() on any thread.
  std::atomic<double> sampleRate{0};
  std::atomic<long> framesPerBuffer{0};
  std::atomic<double> deviceLatency{0};

  // All of it on the device thread; what calls into ALSA, which may block, without `mutex`.
  void run() REQUIRES(deviceThread) EXCLUDES(mutex);
  bool probe(std::string& why) REQUIRES(deviceThread) EXCLUDES(mutex);
  bool startStream(std::string& why) REQUIRES(deviceThread) EXCLUDES(mutex);
  std::string lossNow(double now) const REQUIRES(deviceThread);
  void dropStream() REQUIRES(deviceThread) EXCLUDES(mutex);
  void lose(const std::string& reason) REQUIRES(deviceThread) EXCLUDES(mutex);

  bool openPcm(std::string& why) REQUIRES(deviceThread) EXCLUDES(mutex);
  bool configure(std::string& why) REQUIRES(deviceThread);
  bool fillAndStart(std::string& why) REQUIRES(deviceThread);
  const void* inDeviceFormat() REQUIRES(deviceThread);
  void pump(double seconds) REQUIRES(deviceThread, mutex);
  bool pumpOnce(double until) REQUIRES(deviceThread) EXCLUDES(mutex);
  snd_pcm_uframes_t writable(snd_pcm_sframes_t avail, double now) const REQUIRES(deviceThread);
  bool writeBlock(double now) REQUIRES(deviceThread);
  bool writeOut(const void* data, snd_pcm_uframes_t frames) REQUIRES(deviceThread);
  void waitForDevice(double until, snd_pcm_sframes_t avail, double now) REQUIRES(deviceThread);
  bool recover(int error) REQUIRES(deviceThread);
};

}  // namespace console
