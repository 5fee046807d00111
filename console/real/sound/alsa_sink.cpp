#include "console/real/sound/alsa_sink.h"

#include <chrono>
#include <thread>

#include "console/real/sound/alsa_engine.h"
#include "console/steady_clock.h"
#include "console/thread_name.h"

namespace console {

using namespace alsa_detail;

namespace {

// ALSA reports through its own hook; nothing of it may reach the terminal.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void AlsaSink::Engine::run() {
  snd_lib_error_set_handler(&ignoreAlsaError);
  std::string why;
  if (!probe(why)) lose(why);
  {
    MutexLock lock(mutex);
    opened.store(true);
    wake = true;  // tones may have come while the device was tried
    stateChanged.notify_all();
  }
  runLoop(
      kCheckSeconds, options.stallSeconds,
      [this](MutexLock&, double seconds) REQUIRES(deviceThread, mutex) { pump(seconds); },
      [this]() REQUIRES(deviceThread) { serviceStream(*this, options.idleStopSeconds * rate); },
      [this](double now) REQUIRES(deviceThread) {
        lastProgress = now;
        timeline.lostTime();
      });
  dropStream();
  finish();
}

// What tells the device thread that the running stream is gone: a fault the device reported,
// or a device that has taken nothing for `stallSeconds`.
std::string AlsaSink::Engine::lossNow(double now) const {
  if (!fault.empty()) return fault;
  if (now - lastProgress > options.stallSeconds) return "the sound device stopped responding";
  return {};
}

// Said first: closing a PCM whose sound server stopped answering (ALSA's pulse plug-in)
// waits for it.
void AlsaSink::Engine::lose(const std::string& reason) {
  markLost(reason, options.retrySeconds);
  dropStream();
}

AlsaSink::AlsaSink(const SoundOptions& options) : engine_(std::make_shared<Engine>(options)) {
  steadySeconds();  // the clock's origin is set here, never first on the device thread
  engine_->timeline.configure(kPreferredRate);
  engine_->runGapSeconds = options.idleStopSeconds;
  // Detached: the destructor asks it to end and waits a little; one stuck in the device ends
  // with the process (endProcess), holding the engine until then.
  std::thread([engine = engine_] {
    nameThisThread("ditdah-alsa");
    engine->deviceThread.assume();
    engine->run();
  }).detach();
}

AlsaSink::~AlsaSink() {
  Engine& e = *engine_;
  MutexLock lock(e.mutex);
  e.quit = true;
  e.wakeDevice.notify_all();
  // A device that hangs inside ALSA must not hang the program's exit; the thread keeps the
  // engine alive until it returns.
  e.stateChanged.wait_for(lock.waitable(), std::chrono::milliseconds(500),
                          [&]() REQUIRES(e.mutex) { return e.finished; });
}

void AlsaSink::play(const ToneSegment& segment) { engine_->hand(segment); }

void AlsaSink::setUrgency(ToneUrgency urgency) { engine_->wantShape(urgency); }

void AlsaSink::stop(double at) { engine_->handStop(at); }

void AlsaSink::startBand(const ReceiverFactory& make, double at) { engine_->handBand(make, at); }

void AlsaSink::endBand(double at) { engine_->handBandEnd(at); }

void AlsaSink::settle(double timeoutSeconds) { engine_->settle(timeoutSeconds); }

std::string AlsaSink::afterEndNote() const { return engine_->endNote(); }

SoundSilences AlsaSink::silences() const { return engine_->silences(); }

bool AlsaSink::waitUntilOpen(double timeoutSeconds) const {
  MutexLock lock(engine_->mutex);
  engine_->stateChanged.wait_for(lock.waitable(), std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return engine_->opened.load(); });
  return engine_->opened.load() && !engine_->failed.load();
}

SoundStats AlsaSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s = e.commonStats();
  s.sampleRate = s.open ? e.sampleRate.load() : 0;
  s.framesPerBuffer = s.open ? e.framesPerBuffer.load() : 0;
  s.deviceLatency = e.deviceLatency.load();
  return s;
}

}  // namespace console
