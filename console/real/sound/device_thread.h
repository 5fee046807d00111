#pragma once
// What each real sink (libpulse, ALSA) shares between its threads: the timeline, what it
// counts for tests and benchmarks, its device thread's lock, flags and loop (it sleeps until a
// tone or a stop wakes it, and while a stream runs it also looks at it every `checkSeconds`),
// the loss of a stream and the note said after the end.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <thread>

#include "console/annotated_mutex.h"
#include "console/real/sound/latency_trace.h"
#include "console/real/sound/sound_device.h"
#include "console/real/sound/timeline_renderer.h"
#include "console/steady_clock.h"
#include "console/thread_role.h"

namespace console {

struct DeviceThreadState {
  TimelineRenderer timeline;
  std::atomic<bool> streamRunning{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> everFailed{false};
  std::atomic<bool> opened{false};
  std::atomic<bool> asked{false};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> underflows{0};
  std::atomic<std::uint64_t> streamStarts{0};
  std::atomic<std::uint64_t> losses{0};
  std::atomic<std::uint64_t> tries{0};     // streams the device thread tried to start
  std::atomic<bool> relaxedWanted{false};  // the shape the program asks for (ToneUrgency)

  // The lock between the program's thread, the device thread and (for libpulse) the
  // server's callbacks. Never held while a device call may block; libpulse's loop lock, when
  // both are held, is taken first (PulseSink::Engine::loopLock).
  mutable Mutex mutex;
  mutable std::condition_variable wakeDevice;
  mutable std::condition_variable stateChanged;
  bool wake GUARDED_BY(mutex) = false;
  bool quit GUARDED_BY(mutex) = false;
  bool finished GUARDED_BY(mutex) = false;
  std::string failure GUARDED_BY(mutex);     // why it went silent the first time
  SoundSilences silenced GUARDED_BY(mutex);  // after it had played: how often, and why the last time
  std::string deviceNote GUARDED_BY(mutex);  // an unknown device name, said once after the end

  // The device thread's own: it takes this role as it starts, and what is guarded by it, or
  // requires it, is for the device thread alone.
  ThreadRole deviceThread;
  bool running GUARDED_BY(deviceThread) = false;   // a stream runs
  bool relaxed GUARDED_BY(deviceThread) = false;   // the shape of the stream that runs
  bool useDevice GUARDED_BY(deviceThread) = true;  // false once the named device proved unknown
  double retryAt GUARDED_BY(deviceThread) = 0;     // after a loss, the next tone tries again from this moment
  double retryDelay GUARDED_BY(deviceThread) =
      0;  // ... this long after the last try; doubled by each failed one
  int failedTries GUARDED_BY(deviceThread) = 0;        // since the device last played
  double lastAsked GUARDED_BY(deviceThread) = -1e300;  // when a tone last wanted a stream while none ran
  // A tone that comes this long after the last one begins a run: it tries the device at once.
  // Set before the device thread starts.
  double runGapSeconds = 3.0;

  // Runs until `quit`: `service()` after every wake and, while a stream runs, at least every
  // `checkSeconds`, without the lock held. While no stream runs the thread sleeps until woken;
  // while one runs, `pump(lock, checkSeconds)` waits (lock held on entry and on return) until
  // woken or that long, serving the device meanwhile if the device is served on this thread.
  // A look that comes far later than `stallSeconds` means this process was stopped (Ctrl-Z, a
  // debugger): the device did not fail to ask for sound, it was us who could not run, so
  // `resumed(now)` lets the sink say so before `service` judges the stream.
  template <typename Pump, typename Service, typename Resumed>
  void runLoop(double checkSeconds, double stallSeconds, Pump pump, Service service, Resumed resumed)
      REQUIRES(deviceThread) EXCLUDES(mutex) {
    MutexLock lock(mutex);
    double lastLook = steadySeconds();
    while (!quit) {
      if (running) {
        pump(lock, checkSeconds);
      } else {
        wakeDevice.wait(lock.waitable(), [&]() REQUIRES(mutex) { return quit || wake; });
      }
      wake = false;
      if (quit) break;
      lock.unlock();
      const double now = steadySeconds();
      if (running && now - lastLook > stallSeconds) resumed(now);
      lastLook = now;
      service();
      lock.lock();
    }
  }

  // The loop of a device that calls back on a thread of its own: a running stream only waits.
  template <typename Service, typename Resumed>
  void runLoop(double checkSeconds, double stallSeconds, Service service, Resumed resumed)
      REQUIRES(deviceThread) EXCLUDES(mutex) {
    runLoop(
        checkSeconds, stallSeconds,
        [this](MutexLock& lock, double seconds) REQUIRES(mutex) {
          wakeDevice.wait_for(lock.waitable(), std::chrono::duration<double>(seconds),
                              [&]() REQUIRES(mutex) { return quit || wake; });
        },
        service, resumed);
  }

  // The program's thread: a segment for the render side, and the device thread woken when no
  // stream runs to take it.
  void hand(const ToneSegment& segment) EXCLUDES(mutex) {
    if (segment.frequency != kRestFrequency) {
      asked.store(true, std::memory_order_relaxed);
      latency_trace::mark(latency_trace::Stage::ToneHanded, steadySeconds(), segment.start);
    }
    if (!timeline.push(SinkEvent{false, segment})) return;
    if (!streamRunning.load()) {
      MutexLock lock(mutex);
      wake = true;
      wakeDevice.notify_one();
    }
  }

  // The program's thread: a run's band conditions from `at`; the device is woken to open a
  // stream for them, so the noise sounds before the first tone and between the tones.
  void handBand(const ReceiverFactory& make, double at) EXCLUDES(mutex) {
    std::unique_ptr<BandProcessor> receiver = make(timeline.configuredRate());
    if (!receiver || !timeline.startReceiver(std::move(receiver), at)) return;
    if (!streamRunning.load()) {
      MutexLock lock(mutex);
      wake = true;
      wakeDevice.notify_one();
    }
  }
  void handBandEnd(double at) { timeline.endReceiver(at); }

  // The program's thread: what sounds at `at` stops. With nothing running and nothing waiting
  // there is nothing to stop, and no reason to wake the device.
  void handStop(double at) {
    if (!streamRunning.load() && timeline.nothingWaits()) return;
    timeline.push(SinkEvent{true, ToneSegment{kRestFrequency, at, at}});
  }

  // The program's thread: until the timeline has rendered everything up to now and a fade
  // beyond it, or no stream runs, or `timeoutSeconds` have passed.
  void settle(double timeoutSeconds) {
    const double now = steadySeconds();
    const double wanted = now + kSettleBeyond;
    while (streamRunning.load() && timeline.renderedUntil() < wanted &&
           steadySeconds() < now + timeoutSeconds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static constexpr double kSettleBeyond = 0.006;  // a stop's fade, and a sample to spare

  // The program's thread: the shape the next stream takes. A running stream of the other
  // shape gives way at its first silence (shapeChangeDue). A run's tones follow each other
  // without a silence, so a stream that is silent now holds the tones to come until the
  // device thread has replaced it: once one of them had started on it, the whole run would
  // keep the old shape.
  void wantShape(ToneUrgency urgency) EXCLUDES(mutex) {
    const bool wanted = urgency == ToneUrgency::Relaxed;
    if (relaxedWanted.exchange(wanted) == wanted || !streamRunning.load()) return;
    if (timeline.quietSamples() >= 0) timeline.hold();
    MutexLock lock(mutex);
    wake = true;
    wakeDevice.notify_one();
  }

  // The device thread, while a stream runs: whether it is of the other shape and silent (or
  // held silent), so it may close now. Tones that already wait then open the new one: a tone
  // after silence may start a few milliseconds later, as at any start, and the edges within
  // what follows stay exact. A hold that is no longer needed (the program asked for the
  // running shape again) is let go.
  bool shapeChangeDue() REQUIRES(deviceThread) {
    if (relaxed == relaxedWanted.load()) {
      if (timeline.held()) timeline.release();
      return false;
    }
    return timeline.held() || timeline.quietSamples() >= 0;
  }

  // The device thread, for a running stream that still answers: one of the other shape gives
  // way, and tones that already wait open the new one at once; one silent for `idleSamples`
  // closes, so an idle menu costs nothing.
  template <typename Close, typename Open>
  void closeWhenDone(double idleSamples, Close close, Open open) REQUIRES(deviceThread) {
    if (shapeChangeDue()) {
      streamRunning.store(false);
      close();
      if (!timeline.nothingWaits()) open();
      return;
    }
    const std::int64_t quiet = timeline.quietSamples();
    if (quiet < 0 || static_cast<double>(quiet) < idleSamples) return;
    // Stop handshake with play(): it pushes, then reads streamRunning; we clear
    // streamRunning, then look at the queue. One of the two always sees the other.
    streamRunning.store(false);
    if (!timeline.nothingWaits()) {
      streamRunning.store(true);
      return;
    }
    close();
  }

  // With no stream running: whether a tone waits for one. After a loss, tones that come
  // before the retry are dropped (they would only sound late), but the first tone of a run
  // (one after a silence as long as a stream outlives its last tone) tries the device at once.
  bool streamWanted(double now) REQUIRES(deviceThread) {
    if (timeline.nothingWaits() && timeline.quiet()) return false;
    const bool runStarts = now - lastAsked > runGapSeconds;
    lastAsked = now;
    if (failed.load() && now < retryAt && !runStarts) {
      timeline.discardWaiting();
      return false;
    }
    return true;
  }

  // One look of the device thread at its device. `Device` (the sink's engine) names what
  // differs: `startStream(why)` starts a stream or says why not, `lossNow(now)` says why a
  // running one is gone (empty while it plays), `dropStream()` lets it go while it is done,
  // and `lose(reason)` lets the device go and calls markLost.
  template <typename Device>
  void serviceStream(Device& device, double idleSamples) REQUIRES(deviceThread, device.deviceThread) {
    const double now = steadySeconds();
    if (!running) {
      if (streamWanted(now)) openStream(device);
      return;
    }
    if (const std::string why = device.lossNow(now); !why.empty()) {
      device.lose(why);
      return;
    }
    // `device` is this very state (the engine derives from it); named so, the analysis sees
    // the one role it holds.
    const auto drop = [&]() REQUIRES(deviceThread) { static_cast<Device&>(*this).dropStream(); };
    const auto reopen = [&]() REQUIRES(deviceThread) { openStream(static_cast<Device&>(*this)); };
    closeWhenDone(idleSamples, drop, reopen);
  }

  template <typename Device>
  void openStream(Device& device) REQUIRES(deviceThread, device.deviceThread) {
    tries.fetch_add(1);
    std::string why;
    if (device.startStream(why)) {
      failed.store(false);
      failedTries = 0;
    } else {
      device.lose(why);
    }
  }

  // The device thread: the sound is gone for now, for `reason`. Only the fall from sound to
  // silence counts: retries that fail while it is silent are not new silences.
  void noteFailure(const std::string& reason) EXCLUDES(mutex) {
    MutexLock lock(mutex);
    if (failure.empty()) failure = reason;
    if (streamStarts.load() > 0 && !failed.load()) {
      ++silenced.count;
      silenced.lastReason = reason;
    }
    stateChanged.notify_all();
  }

  // The device thread, once the device has been let go: silent until the next tone after
  // `retrySeconds`, never for good. From the third try that fails on, each waits twice as
  // long as the one before, up to kLongestRetry, so a machine with no device at all does not
  // look for one every second of a run.
  static constexpr double kLongestRetry = 30;
  void markLost(const std::string& reason, double retrySeconds) REQUIRES(deviceThread) EXCLUDES(mutex) {
    losses.fetch_add(1);
    // The first retry and the next: a server that restarts is back within a second or two.
    ++failedTries;
    retryDelay = failed.load() && failedTries > 2
                     ? std::min(retryDelay * 2, std::max(kLongestRetry, retrySeconds))
                     : retrySeconds;
    retryAt = steadySeconds() + retryDelay;
    noteFailure(reason);
    everFailed.store(true);
    failed.store(true);
  }

  // Said after the end, one line each: a device name that was not found, and, once the
  // program had asked for sound, that it had none or lost it for a while.
  std::string endNote() const EXCLUDES(mutex) {
    MutexLock lock(mutex);
    std::string note = deviceNote;
    // What took the unknown device's place: only a stream that started has played.
    if (!note.empty()) {
      if (streamStarts.load() > 0) {
        note += "; the default one played";
      } else if (asked.load()) {
        note += "; the default one did not play either";
      } else if (opened.load()) {
        note += "; the default one was opened instead";
      }
    }
    if (!asked.load()) return note;
    std::string sound;
    if (everFailed.load() && streamStarts.load() == 0) {
      sound = "ditdah1: ran without sound (" + failure + ")";
    } else if (everFailed.load()) {
      sound = "ditdah1: the sound went silent for a while (" + failure + ")";
    } else if (!opened.load()) {
      sound = "ditdah1: ran without sound (the sound device was still opening)";
    }
    if (!note.empty() && !sound.empty()) note += "\n";
    return note + sound;
  }

  SoundSilences silences() const EXCLUDES(mutex) {
    MutexLock lock(mutex);
    return silenced;
  }

  // The figures both sinks keep; each adds its device's own.
  SoundStats commonStats() const {
    SoundStats s;
    s.open = opened.load();
    s.running = streamRunning.load();
    s.failed = failed.load();
    s.renderLag = timeline.lag();
    s.callbacks = callbacks.load();
    s.underflows = underflows.load();
    s.lateSegments = timeline.lateSegments();
    s.streamStarts = streamStarts.load();
    s.losses = losses.load();
    s.tries = tries.load();
    s.closestAhead = timeline.closestAhead();
    s.timelineMoves = timeline.moves();
    s.lastOnsetRenderDelay = timeline.lastOnsetDelay();
    return s;
  }

  // The device thread's last word, once its device is let go.
  void finish() EXCLUDES(mutex) {
    MutexLock lock(mutex);
    finished = true;
    stateChanged.notify_all();
  }
};

}  // namespace console
