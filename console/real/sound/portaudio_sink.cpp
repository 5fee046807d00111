#include "console/real/sound/portaudio_sink.h"

#include <chrono>
#include <thread>

#include "console/real/sound/portaudio_engine.h"
#include "console/steady_clock.h"

namespace console {

using namespace portaudio_detail;

void PortAudioSink::Engine::run() {
  std::string why;
  if (initialize(why)) {
    closeStream();  // nothing is open yet, but the scan's caches go
  } else {
    release();
    lose(why);
  }
  {
    std::lock_guard lock(mutex);
    opened.store(true);
    wake = true;  // tones may have come while the device opened
    stateChanged.notify_all();
  }
  runLoop(
      kCheckSeconds, options.stallSeconds, [this] { service(); },
      [this](double now) {
        lastCallbackNs.store(nanos(now));
        timeline.catchUp();
      });
  release();
  finish();
}

void PortAudioSink::Engine::open() {
  std::string why;
  if (start(why)) {
    failed.store(false);
  } else {
    release();
    lose(why);
  }
}

void PortAudioSink::Engine::service() {
  const double now = steadySeconds();
  if (!running) {
    if (streamWanted(now)) open();
    return;
  }
  if (now - static_cast<double>(lastCallbackNs.load()) / 1e9 > options.stallSeconds) {
    // Said first: closing a stream on a server that stopped answering waits for it.
    lose("the sound device stopped responding");
    release();
    return;
  }
  closeWhenDone(
      options.idleStopSeconds * sampleRate, [this] { closeStream(); }, [this] { open(); });
}

// Silent until the next tone after the retry delay; never for good.
void PortAudioSink::Engine::lose(const std::string& reason) {
  losses.fetch_add(1);
  retryAt = steadySeconds() + options.retrySeconds;
  noteFailure(reason);
  everFailed.store(true);
  failed.store(true);
}

PortAudioSink::PortAudioSink(const SoundOptions& options) : engine_(std::make_shared<Engine>(options)) {
  steadySeconds();  // the clock's origin is set here, never first inside the callback
  engine_->timeline.configure(kPreferredRate);
  std::thread([engine = engine_] { engine->run(); }).detach();
}

PortAudioSink::~PortAudioSink() {
  std::unique_lock lock(engine_->mutex);
  engine_->quit = true;
  engine_->wakeDevice.notify_all();
  // A device that hangs inside the sound system must not hang the program's exit; the
  // thread keeps the engine alive until it returns.
  engine_->stateChanged.wait_for(lock, std::chrono::milliseconds(500), [&] { return engine_->finished; });
}

void PortAudioSink::play(const ToneSegment& segment) { engine_->hand(segment); }

void PortAudioSink::setUrgency(ToneUrgency urgency) { engine_->wantShape(urgency); }

void PortAudioSink::startBand(const ReceiverFactory& make, double at) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->handBand(make, at);
}

void PortAudioSink::endBand(double at) {
  if (engine_->opened.load(std::memory_order_relaxed)) engine_->handBandEnd(at);
}

void PortAudioSink::stop(double at) { engine_->handStop(at); }

std::string PortAudioSink::afterEndNote() const {
  const Engine& e = *engine_;
  std::lock_guard lock(e.mutex);
  std::string note = e.deviceNote;
  if (!e.asked.load()) return note;
  if (!note.empty()) note += "\n";
  if (e.everFailed.load() && e.streamStarts.load() == 0) {
    note += "ditdah1: ran without sound (" + e.failure + ")";
  } else if (e.everFailed.load()) {
    note += "ditdah1: the sound went silent for a while (" + e.failure + ")";
  } else if (!e.opened.load()) {
    note += "ditdah1: ran without sound (the sound device was still opening)";
  }
  if (note.back() == '\n') note.pop_back();
  return note;
}

SoundSilences PortAudioSink::silences() const { return engine_->silences(); }

bool PortAudioSink::waitUntilOpen(double timeoutSeconds) const {
  std::unique_lock lock(engine_->mutex);
  engine_->stateChanged.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return engine_->opened.load(); });
  return engine_->opened.load() && !engine_->failed.load();
}

SoundStats PortAudioSink::stats() const {
  const Engine& e = *engine_;
  SoundStats s = e.commonStats();
  s.sampleRate = s.open ? e.sampleRate : 0;
  s.framesPerBuffer = s.open ? static_cast<long>(e.framesPerBuffer) : 0;
  s.deviceLatency = e.deviceLatency.load();
  return s;
}

}  // namespace console
