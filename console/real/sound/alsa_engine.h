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

  // The device thread's own.
  snd_pcm_t* pcm = nullptr;
  std::vector<pollfd> fds;
  snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
  unsigned channels = 1;
  unsigned rate = alsa_detail::kPreferredRate;
  snd_pcm_uframes_t wakeFrames = 0;  // what one wake-up writes: one block or more
  snd_pcm_uframes_t bufferFrames = 0;
  std::vector<float> block;                    // one block of the timeline
  std::vector<unsigned char> deviceBlock;      // the same in the device's format, when it differs
  const unsigned char* unwrittenAt = nullptr;  // the end of the last block, not yet taken
  snd_pcm_uframes_t unwritten = 0;             // ... and how many frames of it
  double lastProgress = 0;                     // the clock when the device last took a block
  bool wakesAtOnce = false;                    // its last poll said ready with no room for a block
  std::string fault;                           // why the running stream is gone

  // Read by stats() on any thread.
  std::atomic<double> sampleRate{0};
  std::atomic<long> framesPerBuffer{0};
  std::atomic<double> deviceLatency{0};

  void run();
  bool probe(std::string& why);
  bool startStream(std::string& why);
  std::string lossNow(double now) const;
  void dropStream();
  void lose(const std::string& reason);

  bool openPcm(std::string& why);
  bool configure(std::string& why);
  bool fillAndStart(std::string& why);
  const void* inDeviceFormat();
  void pump(std::unique_lock<std::mutex>& lock, double seconds);
  bool pumpOnce(double until);
  snd_pcm_uframes_t writable(snd_pcm_sframes_t avail, double now) const;
  bool writeBlock(double now);
  bool writeOut(const void* data, snd_pcm_uframes_t frames);
  void waitForDevice(double until, snd_pcm_sframes_t avail, double now);
  bool recover(int error);
};

}  // namespace console
