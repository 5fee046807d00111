#include "console/real/sound/pulse_sink.h"

#include <chrono>
#include <thread>

#include "console/real/sound/pulse_engine.h"
#include "console/steady_clock.h"
#include "console/thread_name.h"

namespace console {

using namespace pulse_detail;

// The context goes with the stream: the next tone after the retry delay connects again.
void PulseSink::Engine::lose(const std::string& reason) {
  dropContext();
  timeline.discardWaiting();
  markLost(reason, options.retrySeconds);
}

// A server that went away or failed the stream, or one that has asked for nothing for too long.
std::string PulseSink::Engine::lossNow(double now) const {
  if (lostNow.load()) {
    return contextState.load() == PA_CONTEXT_READY ? "the sound stream failed" : "the sound server went away";
  }
  const double quietFor = now - seconds(lastRequestNs.load());
  const double allowed = requests.load() <= 1 ? kFirstRequestSeconds : options.stallSeconds;
  if (quietFor > allowed) return "the sound server stopped answering";
  return {};
}

void PulseSink::Engine::run(double connectSeconds) {
  if (!connectContext(connectSeconds)) {
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
    connection.store(Connection::Refused);
    finish();
    return;
  }
  {
    MutexLock lock(mutex);
    opened.store(true);
    connection.store(Connection::Answered);
    wake = true;  // tones may have come while it connected
    stateChanged.notify_all();
  }
  runLoop(
      kCheckSeconds, options.stallSeconds,
      [this]() REQUIRES(deviceThread) { serviceStream(*this, options.idleStopSeconds * kRate); },
      // This process was stopped: the server played on without us, and its next requests
      // ask for that time (framesToWrite).
      [this](double now) { lastRequestNs.store(nanos(now)); });
  dropContext();
  pa_threaded_mainloop_stop(loop);
  finish();
}

// The server is asked on the device thread, so a server that is slow to answer, or never
// does, holds up nothing but the sound.
PulseSink::PulseSink(const SoundOptions& options, const PulseStreamShapes& shapes, double connectSeconds)
    : engine_(std::make_shared<Engine>(options, shapes)) {
  steadySeconds();  // the clock's origin is set here, never first on libpulse's thread
  Engine& e = *engine_;
  e.timeline.configure(kRate);
  e.runGapSeconds = options.idleStopSeconds;
  e.loop = pa_threaded_mainloop_new();
  if (e.loop != nullptr) pa_threaded_mainloop_set_name(e.loop, "ditdah-pa-loop");
  if (e.loop == nullptr || pa_threaded_mainloop_start(e.loop) < 0) {
    if (e.loop != nullptr) pa_threaded_mainloop_free(e.loop);
    e.loop = nullptr;
    e.connection.store(Connection::Refused);
    return;
  }
  e.threadStarted = true;
  // Detached: the destructor asks it to end and waits a little; one stuck in the device ends
  // with the process (endProcess), holding the engine until then.
  std::thread([engine = engine_, connectSeconds] {
    nameThisThread("ditdah-pulse");
    engine->deviceThread.assume();
    engine->run(connectSeconds);
  }).detach();
}

PulseSink::~PulseSink() {
  Engine& e = *engine_;
  if (!e.threadStarted) return;
  MutexLock lock(e.mutex);
  e.quit = true;
  e.wakeDevice.notify_all();
  // A server that hangs must not hang the program's exit; the thread keeps the engine
  // alive until it returns (the loop is left to the process's end).
  e.stateChanged.wait_for(lock.waitable(), std::chrono::milliseconds(500),
                          [&]() REQUIRES(e.mutex) { return e.finished; });
}

void PulseSink::setUrgency(ToneUrgency urgency) { engine_->wantShape(urgency); }

// Band conditions reach the timeline whatever the server has said so far, as tones do.
void PulseSink::startBand(const ReceiverFactory& make, double at) {
  if (engine_->connection.load(std::memory_order_relaxed) != Connection::Refused) engine_->handBand(make, at);
}

void PulseSink::endBand(double at) {
  if (engine_->connection.load(std::memory_order_relaxed) != Connection::Refused) engine_->handBandEnd(at);
}

// Tones handed over while the server is being asked wait for it.
void PulseSink::play(const ToneSegment& segment) {
  if (engine_->connection.load(std::memory_order_relaxed) != Connection::Refused) engine_->hand(segment);
}

void PulseSink::stop(double at) {
  if (engine_->connection.load(std::memory_order_relaxed) != Connection::Refused) engine_->handStop(at);
}

void PulseSink::settle(double timeoutSeconds) { engine_->settle(timeoutSeconds); }

std::string PulseSink::afterEndNote() const { return engine_->endNote(); }

SoundSilences PulseSink::silences() const { return engine_->silences(); }

bool PulseSink::waitUntilOpen(double timeoutSeconds) const {
  const Engine& e = *engine_;
  MutexLock lock(e.mutex);
  e.stateChanged.wait_for(lock.waitable(), std::chrono::duration<double>(timeoutSeconds),
                          [&] { return e.connection.load() != Connection::Asking; });
  return e.opened.load();
}

SoundStats PulseSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s = e.commonStats();
  s.sampleRate = kRate;
  s.framesPerBuffer = static_cast<long>(e.requestBytes.load() / sizeof(float));
  s.deviceLatency = e.latency.load();
  s.resyncs = e.resyncs.load();
  s.clockRateAhead = clockRate() - 1;
  s.lagKept = e.lagKept.load();
  return s;
}

}  // namespace console
