// The ALSA sink's PCM: opening it by name or as the default, its parameters, and the device
// thread's service of a running stream: poll() on the PCM's descriptors, a block of the
// timeline written whenever the device has room for one and the clock says it is due.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "console/real/quiet_stderr.h"
#include "console/real/sound/alsa_engine.h"
#include "console/steady_clock.h"

namespace console {

using namespace alsa_detail;

namespace {

// ALSA keeps its parsed configuration and the plug-ins a PCM loaded (a sound server's client,
// encoders: several MB) in a cache of its own. An open PCM holds what it needs; the next open
// reads the configuration again, in a few milliseconds.
void letAlsaCachesGo() {
  snd_config_update_free_global();
  malloc_trim(0);
}

std::string openError(int error) {
  if (error == -EBUSY) return "the sound device is busy";
  if (error == -ENOENT || error == -ENODEV || error == -ENXIO) return "no sound output device";
  return std::string("the sound device did not open: ") + snd_strerror(error);
}

timespec after(double seconds) {
  seconds = std::max(0.0, seconds);
  const double whole = std::floor(seconds);
  return timespec{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
}

}  // namespace

// Whether the device opens and takes our parameters, at start-up, so the first menu's tones
// find the sink's state known. The PCM is let go at once: an idle menu holds no device.
bool AlsaSink::Engine::probe(std::string& why) {
  relaxed = relaxedWanted.load();
  const bool ok = openPcm(why) && configure(why);
  dropStream();
  return ok;
}

bool AlsaSink::Engine::openPcm(std::string& why) {
  QuietStderr quiet;
  const bool named = useDevice && !options.device.empty();
  int error = snd_pcm_open(&pcm, named ? options.device.c_str() : "default", SND_PCM_STREAM_PLAYBACK,
                           SND_PCM_NONBLOCK);
  if (error < 0 && named && error != -EBUSY) {
    useDevice = false;
    {
      MutexLock lock(mutex);
      deviceNote = "ditdah1: no sound device \"" + options.device + "\"; the default one played";
    }
    error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  }
  if (error < 0) {
    pcm = nullptr;
    why = openError(error);
  }
  return error >= 0;
}

// Mono floats at 48 kHz where the device takes them (ALSA's plug layer converts for most
// devices), else what it comes nearest to; blocks of the wanted shape, three on the device,
// the device thread woken when there is room for as many as it writes at a time.
bool AlsaSink::Engine::configure(std::string& why) {
  const auto bad = [&why](int error) {
    if (error < 0) why = std::string("the sound device did not open: ") + snd_strerror(error);
    return error < 0;
  };
  snd_pcm_hw_params_t* hwRaw = nullptr;
  snd_pcm_sw_params_t* swRaw = nullptr;
  if (bad(snd_pcm_hw_params_malloc(&hwRaw)) || bad(snd_pcm_sw_params_malloc(&swRaw))) {
    snd_pcm_hw_params_free(hwRaw);
    return false;
  }
  const std::unique_ptr<snd_pcm_hw_params_t, void (*)(snd_pcm_hw_params_t*)> hw(hwRaw,
                                                                                &snd_pcm_hw_params_free);
  const std::unique_ptr<snd_pcm_sw_params_t, void (*)(snd_pcm_sw_params_t*)> sw(swRaw,
                                                                                &snd_pcm_sw_params_free);
  const StreamShape shape = relaxed ? kRelaxedShape : kPromptShape;
  if (bad(snd_pcm_hw_params_any(pcm, hwRaw)) ||
      bad(snd_pcm_hw_params_set_access(pcm, hwRaw, SND_PCM_ACCESS_RW_INTERLEAVED))) {
    return false;
  }
  format = SND_PCM_FORMAT_FLOAT_LE;
  if (snd_pcm_hw_params_set_format(pcm, hwRaw, format) < 0) {
    format = SND_PCM_FORMAT_S16_LE;
    if (bad(snd_pcm_hw_params_set_format(pcm, hwRaw, format))) return false;
  }
  unsigned wantedChannels = 1;
  unsigned wantedRate = kPreferredRate;
  if (bad(snd_pcm_hw_params_set_channels_near(pcm, hwRaw, &wantedChannels)) ||
      bad(snd_pcm_hw_params_set_rate_near(pcm, hwRaw, &wantedRate, nullptr))) {
    return false;
  }
  auto period = static_cast<snd_pcm_uframes_t>(
      std::lround(static_cast<double>(shape.blockFrames) * wantedRate / kPreferredRate));
  snd_pcm_uframes_t buffer = period * shape.blocks;
  if (bad(snd_pcm_hw_params_set_period_size_near(pcm, hwRaw, &period, nullptr)) ||
      bad(snd_pcm_hw_params_set_buffer_size_near(pcm, hwRaw, &buffer)) ||
      bad(snd_pcm_hw_params(pcm, hwRaw)) || bad(snd_pcm_hw_params_get_period_size(hwRaw, &period, nullptr)) ||
      bad(snd_pcm_hw_params_get_buffer_size(hwRaw, &buffer))) {
    return false;
  }
  const snd_pcm_uframes_t perWake = period * shape.blocksPerWake;
  if (buffer < perWake + period) {
    why = "the sound device did not open: its buffer is too small";
    return false;
  }
  // Started by us once its buffer holds the silence before the first block.
  if (bad(snd_pcm_sw_params_current(pcm, swRaw)) ||
      bad(snd_pcm_sw_params_set_avail_min(pcm, swRaw, perWake)) ||
      bad(snd_pcm_sw_params_set_start_threshold(pcm, swRaw, buffer)) || bad(snd_pcm_sw_params(pcm, swRaw))) {
    return false;
  }
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count <= 0) {
    why = "the sound device did not open: it has nothing to wait on";
    return false;
  }
  fds.assign(static_cast<std::size_t>(count), pollfd{});
  if (bad(snd_pcm_poll_descriptors(pcm, fds.data(), static_cast<unsigned>(count)))) return false;
  channels = wantedChannels;
  wakeFrames = period;
  bufferFrames = buffer;
  block.assign(period, 0.0f);
  deviceBlock.assign(
      static_cast<std::size_t>(snd_pcm_frames_to_bytes(pcm, static_cast<snd_pcm_sframes_t>(period))), 0);
  if (wantedRate != rate) timeline.configure(wantedRate);
  rate = wantedRate;
  sampleRate.store(rate);
  framesPerBuffer.store(static_cast<long>(perWake));
  deviceLatency.store(static_cast<double>(buffer) / rate);
  return true;
}

bool AlsaSink::Engine::startStream(std::string& why) {
  relaxed = relaxedWanted.load();
  fault.clear();
  if (!openPcm(why) || !configure(why)) return false;
  letAlsaCachesGo();
  timeline.restart();
  if (!fillAndStart(why)) return false;
  running = true;
  streamRunning.store(true);
  streamStarts.fetch_add(1);
  return true;
}

// Silence in all of the buffer but what one wake-up writes, so the first of the timeline
// follows at once and the device never waits for us; then the device runs.
bool AlsaSink::Engine::fillAndStart(std::string& why) {
  std::fill(block.begin(), block.end(), 0.0f);
  const void* silence = inDeviceFormat();
  unwritten = 0;
  for (snd_pcm_uframes_t left = bufferFrames - wakeFrames; left > 0;) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, silence, std::min(left, wakeFrames));
    if (n <= 0) {
      why =
          std::string("the sound device did not start: ") + snd_strerror(n < 0 ? static_cast<int>(n) : -EIO);
      return false;
    }
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  if (const int error = snd_pcm_start(pcm); error < 0) {
    why = std::string("the sound device did not start: ") + snd_strerror(error);
    return false;
  }
  lastProgress = steadySeconds();
  wakesAtOnce = false;
  return true;
}

// The block as the device takes it: mono floats as they are, else converted.
const void* AlsaSink::Engine::inDeviceFormat() {
  if (format == SND_PCM_FORMAT_FLOAT_LE && channels == 1) return block.data();
  unsigned char* out = deviceBlock.data();
  for (const float x : block) {
    for (unsigned c = 0; c < channels; ++c) {
      if (format == SND_PCM_FORMAT_FLOAT_LE) {
        std::memcpy(out, &x, sizeof x);
        out += sizeof x;
      } else {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        std::memcpy(out, &v, sizeof v);
        out += sizeof v;
      }
    }
  }
  return deviceBlock.data();
}

// The device thread, while a stream runs: serves the device until `seconds` have passed, the
// program wakes the thread, or the device fails.
void AlsaSink::Engine::pump(double seconds) {
  const double until = steadySeconds() + seconds;
  while (!quit && !wake && running && fault.empty()) {
    mutex.unlock();
    const bool more = pumpOnce(until);
    mutex.lock();
    if (!more) return;
  }
}

// Writes what the device has room for and the clock allows, else waits for one of them;
// false once `until` has passed or the device failed.
bool AlsaSink::Engine::pumpOnce(double until) {
  double now = steadySeconds();
  if (unwritten > 0 && !writeOut(unwrittenAt, unwritten)) return false;
  snd_pcm_sframes_t avail = unwritten > 0 ? 0 : snd_pcm_avail_update(pcm);
  if (avail < 0) {
    if (!recover(static_cast<int>(avail))) return false;
    avail = 0;
  }
  if (const snd_pcm_uframes_t frames = writable(avail, now); frames > 0) {
    for (snd_pcm_uframes_t done = 0; done < frames; done += wakeFrames) {
      if (!writeBlock(now)) return false;
      if (unwritten > 0) break;
    }
    lastProgress = now;
    wakesAtOnce = false;
  } else {
    waitForDevice(until, avail, now);
    now = steadySeconds();
  }
  return now < until;
}

// Whole blocks the device has room for, but never more than the clock has made due: the
// timeline keeps the lag it took at the start, so a device that takes sound faster than it
// plays it (ALSA's null device, a file) is held to the clock, and no rest ever gives or
// takes time to let it.
snd_pcm_uframes_t AlsaSink::Engine::writable(snd_pcm_sframes_t avail, double now) const {
  if (wakeFrames == 0 || avail < static_cast<snd_pcm_sframes_t>(wakeFrames)) return 0;
  const std::size_t frames = timeline.dueFrames(now, static_cast<std::size_t>(avail));
  return static_cast<snd_pcm_uframes_t>(frames) / wakeFrames * wakeFrames;
}

bool AlsaSink::Engine::writeBlock(double now) {
  timeline.render(block.data(), wakeFrames, now);
  callbacks.fetch_add(1, std::memory_order_relaxed);
  return writeOut(inDeviceFormat(), wakeFrames);
}

// What the device does not take now (it had less room than it said) is kept for the next turn.
bool AlsaSink::Engine::writeOut(const void* data, snd_pcm_uframes_t frames) {
  const auto* at = static_cast<const unsigned char*>(data);
  const auto frameBytes = static_cast<std::size_t>(snd_pcm_frames_to_bytes(pcm, 1));
  while (frames > 0) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, at, frames);
    if (n == -EAGAIN) break;
    if (n < 0) {
      unwritten = 0;
      return recover(static_cast<int>(n));
    }
    at += static_cast<std::size_t>(n) * frameBytes;
    frames -= static_cast<snd_pcm_uframes_t>(n);
  }
  unwrittenAt = at;
  unwritten = frames;
  return true;
}

// Sleeps until the device has room for a block. A device that has room but is ahead of the
// clock, or whose descriptors said it was ready when it had no room (a device that does not
// block), is waited for by the clock instead: the time its missing frames take. The look at
// the stream that falls due meanwhile (`until`) waits for the device's next wake-up rather
// than adding one of its own; one that does not come is a stall, noticed a look later.
void AlsaSink::Engine::waitForDevice(double until, snd_pcm_sframes_t avail, double now) {
  double deadline = std::max(until, now + kCheckSeconds / 2);
  bool onDevice = true;
  const auto room = static_cast<snd_pcm_uframes_t>(std::max<snd_pcm_sframes_t>(avail, 0));
  if (room >= wakeFrames) {
    deadline = timeline.dueAt(wakeFrames, now);
    onDevice = false;
  } else if (wakesAtOnce) {
    deadline = now + static_cast<double>(wakeFrames - room) / rate;
    onDevice = false;
  }
  const timespec wait = after(deadline - now);
  const int ready = ppoll(onDevice ? fds.data() : nullptr, onDevice ? fds.size() : 0, &wait, nullptr);
  wakesAtOnce = false;
  if (!onDevice || ready <= 0) return;
  unsigned short revents = 0;
  snd_pcm_poll_descriptors_revents(pcm, fds.data(), static_cast<unsigned>(fds.size()), &revents);
  // The next look finds room, or this wake-up was no sign of any.
  wakesAtOnce = true;
}

// An underrun (this process was late, or stopped) or a suspended device starts again with
// fresh silence: the device lost that time, and the timeline jumps to the clock at its next
// silence. Anything else loses the stream.
bool AlsaSink::Engine::recover(int error) {
  if (error == -ESTRPIPE && snd_pcm_resume(pcm) == 0) return true;  // on where it stopped
  std::string why;
  if (error == -EPIPE || error == -ESTRPIPE) {
    underflows.fetch_add(1, std::memory_order_relaxed);
    if (snd_pcm_prepare(pcm) == 0 && fillAndStart(why)) {
      timeline.lostTime();
      return true;
    }
  }
  if (why.empty()) {
    why = error == -ENODEV ? "the sound device went away"
                           : std::string("the sound device failed: ") + snd_strerror(error);
  }
  fault = why;
  return false;
}

// Lets the PCM go, running or not; the next tone opens it again.
void AlsaSink::Engine::dropStream() {
  running = false;
  streamRunning.store(false);
  QuietStderr quiet;
  if (pcm != nullptr) {
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
  }
  pcm = nullptr;
  fds.clear();
  unwritten = 0;
  letAlsaCachesGo();  // also what an open that failed had read
}

}  // namespace console
