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
#include <string>

#include "console/real/sound/device_thread.h"
#include "console/real/sound/pulse_sink.h"
#include "console/real/sound/timeline_renderer.h"
#include "console/thread_annotations.h"

namespace console {
namespace pulse_detail {

inline constexpr double kRate = 48000;
inline constexpr double kCheckSeconds = 0.1;  // the device thread's look at a running stream
// A stream's first request to play may take this long on a server whose output was idle.
inline constexpr double kFirstRequestSeconds = 2.0;
// How long, after an underflow, the server's read position must stay past all we wrote
// before the next write is placed anew.
inline constexpr double kBehindSeconds = 0.1;

// While a stream runs, the server is asked this often where it plays, and the program's clock
// is kept at the rate its sink plays at: the lag between a moment on the clock and its sound
// stays the one the stream began with. The rate follows how far the lag is off (a millisecond
// off makes it 500 parts per million faster or slower) and, more slowly, what it has been off
// (the device's own rate against the machine's, which outlasts the stream); it never parts
// from the machine's by more than kMostDrift.
inline constexpr double kRateLookSeconds = 0.1;
inline constexpr double kLagGain = 0.5;       // per second
inline constexpr double kDriftGain = 0.0625;  // per second squared: settles in about 4 s
inline constexpr double kMostDrift = 0.003;
// The lag a stream keeps is taken this long after its first write, once the server plays.
inline constexpr double kLagSettleSeconds = 0.5;
inline constexpr double kLateAnswerSeconds = 0.05;
inline constexpr double kLagStepSeconds = 0.002;  // the most of the lag's error the rate learns from

inline std::int64_t nanos(double seconds) { return std::llround(seconds * 1e9); }
inline double seconds(std::int64_t ns) { return static_cast<double>(ns) / 1e9; }
inline std::uint32_t bytesFor(double secs) {
  return static_cast<std::uint32_t>(std::lround(secs * kRate)) * sizeof(float);
}

// libpulse's loop lock as the thread-safety analysis sees it. libpulse's thread holds it
// while it calls us back; the device thread takes it around every call into the context or
// the stream.
class CAPABILITY("mutex") PulseLoopLock {
 public:
  explicit PulseLoopLock(pa_threaded_mainloop*& loop) : loop_(loop) {}
  void lock() ACQUIRE() { pa_threaded_mainloop_lock(loop_); }
  void unlock() RELEASE() { pa_threaded_mainloop_unlock(loop_); }
  // In a callback: libpulse called it with the lock held.
  void assertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  pa_threaded_mainloop*& loop_;
};

}  // namespace pulse_detail

struct PulseSink::Engine : DeviceThreadState {
  Engine(const SoundOptions& o, const PulseStreamShapes& s) : options(o), shapes(s) {}

  const SoundOptions options;
  const PulseStreamShapes shapes;

  pa_threaded_mainloop* loop = nullptr;
  // The one lock order of the sink: libpulse calls back (notifyState) holding its loop lock
  // and then takes `mutex`, so nothing may take the loop lock while it holds `mutex`. The
  // functions below that take the loop lock say EXCLUDES(mutex).
  pulse_detail::PulseLoopLock loopLock ACQUIRED_BEFORE(mutex){loop};
  pa_context* context GUARDED_BY(loopLock) = nullptr;
  pa_stream* stream GUARDED_BY(loopLock) = nullptr;
  // The request of the stream that runs, in frames.
  std::size_t requestFrames GUARDED_BY(loopLock) = 0;
  // What the server is to hold from the start, in frames (0: what it asks for first).
  std::size_t queuedFrames GUARDED_BY(loopLock) = 0;

  double startedAt GUARDED_BY(deviceThread) = 0;

  std::atomic<Connection> connection{Connection::Asking};
  bool threadStarted = false;  // set before the device thread starts

  std::atomic<bool> lostNow{false};  // set on libpulse's thread when the server goes away
  std::atomic<bool> ranDry{false};   // the server ran out of our sound (libpulse's thread)
  // The server's read position ran ahead of all we wrote: the next write is placed anew,
  // `heldBeyondRead` seconds (what the server holds past its read position) nearer to it.
  bool resyncDue GUARDED_BY(loopLock) = false;
  double behindSince GUARDED_BY(loopLock) = -1;  // since when answers find the server past us
  double heldBeyondRead GUARDED_BY(loopLock) = 0;
  std::atomic<std::uint64_t> resyncs{0};
  // Keeping the program's clock at the device's rate (onTimingForRate).
  double firstWriteAt GUARDED_BY(loopLock) = 0;
  double lastRateLook GUARDED_BY(loopLock) = -1e300;
  double lagToKeep GUARDED_BY(loopLock) = -1;  // -1 until the stream has settled
  double lastLagAt GUARDED_BY(loopLock) = 0;
  std::uint64_t movesSeen GUARDED_BY(loopLock) = 0;  // timeline moves and resyncs so far
  double driftRate GUARDED_BY(loopLock) = 0;         // the device's rate less the machine's, found so far
  std::atomic<double> lagKept{0};
  std::atomic<int> streamState{PA_STREAM_UNCONNECTED};
  std::atomic<int> contextState{PA_CONTEXT_UNCONNECTED};
  std::atomic<std::int64_t> lastRequestNs{0};
  std::atomic<std::int64_t> requests{0};
  std::atomic<std::uint64_t> requestBytes{0};
  std::atomic<double> latency{0};
  std::atomic<bool> onPipeWire{false};  // the server that answers is PipeWire's

  bool connectContext(double timeout) REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  void dropContext() REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  bool sinkExists(const std::string& name, std::string& why) EXCLUDES(mutex, loopLock);
  void askWhichServer() EXCLUDES(mutex, loopLock);
  bool startStream(std::string& why) REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  bool connectStream(const char* device, std::string& why) REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  void dropStream() REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  void run(double connectSeconds) REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  std::string lossNow(double now) const;
  void lose(const std::string& reason) REQUIRES(deviceThread) EXCLUDES(mutex, loopLock);
  void notifyState() EXCLUDES(mutex);
  std::size_t framesToWrite(double now, std::size_t wanted) REQUIRES(loopLock);
  template <typename Done>
  bool waitFor(double timeout, Done done) EXCLUDES(mutex, loopLock);

  static void onContextState(pa_context* c, void* user);
  static void onStreamState(pa_stream* s, void* user);
  static void onWrite(pa_stream* s, std::size_t bytes, void* user);
  static void onUnderflow(pa_stream* s, void* user);
  static void onTimingAfterUnderflow(pa_stream* s, int success, void* user);
  static void onTimingForRate(pa_stream* s, int success, void* user);
};

}  // namespace console
