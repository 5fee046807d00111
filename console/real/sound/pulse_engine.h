#pragma once
// The inside of the libpulse sink, shared by its two halves: the connection to the server
// (context, stream, the server's requests: pulse_stream.cpp) and the device thread that
// decides when a stream runs (pulse_sink.cpp).

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "console/real/sound/device_thread.h"
#include "console/real/sound/pulse_sink.h"
#include "console/real/sound/timeline_renderer.h"

namespace console {
namespace pulse_detail {

inline constexpr double kRate = 48000;
inline constexpr double kCheckSeconds = 0.1;  // the device thread's look at a running stream
// A stream's first request to play may take this long on a server whose output was idle.
inline constexpr double kFirstRequestSeconds = 2.0;

inline std::int64_t nanos(double seconds) { return std::llround(seconds * 1e9); }
inline double seconds(std::int64_t ns) { return static_cast<double>(ns) / 1e9; }
inline std::uint32_t bytesFor(double secs) {
  return static_cast<std::uint32_t>(std::lround(secs * kRate)) * sizeof(float);
}

}  // namespace pulse_detail

struct PulseSink::Engine : DeviceThreadState {
  Engine(const SoundOptions& o, const PulseStreamShapes& s) : options(o), shapes(s) {}

  const SoundOptions options;
  const PulseStreamShapes shapes;

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;  // guarded by the loop's lock
  pa_stream* stream = nullptr;    // guarded by the loop's lock

  // The device thread's own.
  double startedAt = 0;
  // The request of the stream that runs, in frames; set with the loop locked.
  std::size_t requestFrames = 0;

  std::atomic<Connection> connection{Connection::Asking};
  bool threadStarted = false;  // set before the device thread starts

  std::atomic<bool> lostNow{false};  // set on libpulse's thread when the server goes away
  std::atomic<int> streamState{PA_STREAM_UNCONNECTED};
  std::atomic<int> contextState{PA_CONTEXT_UNCONNECTED};
  std::atomic<std::int64_t> lastRequestNs{0};
  std::atomic<std::int64_t> requests{0};
  std::atomic<std::uint64_t> requestBytes{0};
  std::atomic<double> latency{0};

  bool connectContext(double timeout);
  void dropContext();
  bool sinkExists(const std::string& name, std::string& why);
  bool startStream(std::string& why);
  bool connectStream(const char* device, std::string& why);
  void dropStream();
  void run(double connectSeconds);
  std::string lossNow(double now) const;
  void lose(const std::string& reason);
  void notifyState();
  std::size_t framesToWrite(double now, std::size_t wanted);
  template <typename Done>
  bool waitFor(double timeout, Done done);

  static void onContextState(pa_context* c, void* user);
  static void onStreamState(pa_stream* s, void* user);
  static void onWrite(pa_stream* s, std::size_t bytes, void* user);
  static void onUnderflow(pa_stream* s, void* user);
};

}  // namespace console
