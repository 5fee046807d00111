#include "console/real/sound/pulse_sink.h"

#include <chrono>
#include <thread>

#include "console/real/sound/pulse_engine.h"
#include "console/steady_clock.h"

namespace console {

using namespace pulse_detail;

// Silent until the next tone after the retry delay; never for good.
void PulseSink::Engine::lose(const std::string& reason) {
  dropContext();
  timeline.discardWaiting();
  losses.fetch_add(1);
  retryAt = steadySeconds() + options.retrySeconds;
  noteFailure(reason);
  everFailed.store(true);
  failed.store(true);
}

void PulseSink::Engine::open() {
  std::string why;
  if (startStream(why)) {
    failed.store(false);
  } else {
    lose(why);
  }
}

void PulseSink::Engine::service() {
  const double now = steadySeconds();
  if (!running) {
    if (streamWanted(now)) open();
    return;
  }
  if (lostNow.load()) {
    lose(contextState.load() == PA_CONTEXT_READY ? "the sound stream failed" : "the sound server went away");
    return;
  }
  const double quietFor = now - seconds(lastRequestNs.load());
  const double allowed = requests.load() <= 1 ? kFirstRequestSeconds : options.stallSeconds;
  if (quietFor > allowed) {
    lose("the sound server stopped answering");
    return;
  }
  closeWhenDone(
      options.idleStopSeconds * kRate, [this] { dropStream(); }, [this] { open(); });
}

void PulseSink::Engine::run() {
  runLoop(
      kCheckSeconds, options.stallSeconds, [this] { service(); },
      [this](double now) {
        lastRequestNs.store(nanos(now));
        timeline.catchUp();
      });
  dropContext();
  pa_threaded_mainloop_stop(loop);
  finish();
}

PulseSink::PulseSink(const SoundOptions& options, const PulseStreamShapes& shapes, double connectSeconds)
    : engine_(std::make_shared<Engine>(options, shapes)) {
  steadySeconds();  // the clock's origin is set here, never first on libpulse's thread
  Engine& e = *engine_;
  e.timeline.configure(kRate);
  e.loop = pa_threaded_mainloop_new();
  if (e.loop == nullptr || pa_threaded_mainloop_start(e.loop) < 0) {
    if (e.loop != nullptr) pa_threaded_mainloop_free(e.loop);
    e.loop = nullptr;
    return;
  }
  if (!e.connectContext(connectSeconds)) return;
  e.opened.store(true);
  std::thread([engine = engine_] { engine->run(); }).detach();
}

PulseSink::~PulseSink() {
  Engine& e = *engine_;
  if (e.loop == nullptr) return;
  if (!e.opened.load()) {
    pa_threaded_mainloop_stop(e.loop);
    pa_threaded_mainloop_free(e.loop);
    return;
  }
  std::unique_lock lock(e.mutex);
  e.quit = true;
  e.wakeDevice.notify_all();
  // A server that hangs must not hang the program's exit; the thread keeps the engine
  // alive until it returns (the loop is left to the process's end).
  e.stateChanged.wait_for(lock, std::chrono::milliseconds(500), [&] { return e.finished; });
}

void PulseSink::setUrgency(ToneUrgency urgency) { engine_->wantShape(urgency); }

void PulseSink::startBand(const ReceiverFactory& make, double at) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->handBand(make, at);
}

void PulseSink::endBand(double at) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->handBandEnd(at);
}

bool PulseSink::connected() const { return engine_->opened.load(); }

void PulseSink::play(const ToneSegment& segment) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->hand(segment);
}

void PulseSink::stop(double at) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->handStop(at);
}

std::string PulseSink::afterEndNote() const {
  const Engine& e = *engine_;
  std::lock_guard lock(e.mutex);
  std::string note = e.deviceNote;
  if (e.asked.load() && e.everFailed.load()) {
    if (!note.empty()) note += "\n";
    note += "ditdah1: the sound went silent for a while (" + e.failure + ")";
  }
  return note;
}

SoundSilences PulseSink::silences() const { return engine_->silences(); }

bool PulseSink::waitUntilOpen(double) const { return engine_->opened.load(); }

SoundStats PulseSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s = e.commonStats();
  s.sampleRate = kRate;
  s.framesPerBuffer = static_cast<long>(e.requestBytes.load() / sizeof(float));
  s.deviceLatency = e.latency.load();
  return s;
}

}  // namespace console
