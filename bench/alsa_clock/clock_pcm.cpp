// "clock": an ALSA playback PCM that keeps real time the way a sound card does, for the
// benchmarks and tests of the plain-ALSA path on machines with no card. Its hardware pointer
// moves with CLOCK_MONOTONIC at the stream's rate from the moment the stream starts; a
// timerfd wakes pollers at the period boundary where a period's room is free, as a card's
// interrupt does; a stream that runs dry is an underrun, as on a card. Every open is a stream
// of its own (as dmix would mix them).
//
// With `record DIR` each stream writes what it plays to DIR/<pid>-<n>.f32 (the first
// channel, 32-bit floats) and DIR/<pid>-<n>.log, one line per start and per end:
//   start FILE_FRAME MONOTONIC_NS RATE     the frame at FILE_FRAME sounded at MONOTONIC_NS
//   end FILE_FRAME                         frames from here on were dropped, never played
//   shape ...                              what the stream asked for (access, format, sizes)
// so a reader places every recorded sample on the machine clock exactly.
//
//   pcm_type.clock { lib "/path/libasound_module_pcm_clock.so" }
//   pcm.!default { type clock record "/tmp/dir" }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct ClockPcm {
  snd_pcm_ioplug_t io{};
  int timer = -1;
  std::string recordDir;
  std::FILE* samples = nullptr;
  std::FILE* log = nullptr;
  std::uint64_t fileFrames = 0;    // frames in the samples file
  std::uint64_t segmentStart = 0;  // file frame of the stream's first frame since prepare
  std::uint64_t written = 0;       // frames handed over since prepare
  std::int64_t startNs = 0;
  bool running = false;
  snd_pcm_uframes_t availMin = 1;
  snd_pcm_uframes_t boundary = 1;
  std::vector<float> scratch;

  std::uint64_t played(std::int64_t now) const {
    if (!running) return 0;
    const auto elapsed = static_cast<double>(now - startNs) * io.rate / 1e9;
    return std::min<std::uint64_t>(written, elapsed <= 0 ? 0 : static_cast<std::uint64_t>(elapsed));
  }
  bool ranDry(std::int64_t now) const {
    return running && static_cast<double>(now - startNs) * io.rate / 1e9 >= static_cast<double>(written);
  }
  std::int64_t timeOfFrame(std::uint64_t frame) const {
    return startNs + static_cast<std::int64_t>(static_cast<double>(frame) * 1e9 / io.rate);
  }

  // The next number of this process whose log does not exist yet: ALSA may unload the plug-in
  // when its last stream closes (alsa-lib 1.2.14 does), so no count kept in it survives.
  void openRecord() {
    if (recordDir.empty() || samples != nullptr) return;
    for (int n = 1; n < 10000; ++n) {
      const std::string base = recordDir + "/" + std::to_string(getpid()) + "-" + std::to_string(n);
      const int fd = ::open((base + ".log").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return;
      log = ::fdopen(fd, "w");
      samples = std::fopen((base + ".f32").c_str(), "wb");
      return;
    }
  }
  // The stream stops having played `frames` of what it was given since prepare.
  void endSegment(std::uint64_t frames) {
    running = false;
    if (log != nullptr) {
      std::fprintf(log, "end %" PRIu64 "\n", segmentStart + frames);
      std::fflush(log);
    }
  }
  // Wakes the poller at the first period boundary that leaves avail_min frames of room (at
  // once while the stream has not started: its buffer is empty).
  void arm() {
    itimerspec when{};
    when.it_value.tv_nsec = 1;  // long past: ready now
    if (running) {
      const std::uint64_t room =
          written + availMin > io.buffer_size ? written + availMin - io.buffer_size : 0;
      const std::uint64_t edge = (room + io.period_size - 1) / io.period_size * io.period_size;
      const std::int64_t at = timeOfFrame(std::min<std::uint64_t>(edge, written));
      when.it_value.tv_sec = at / 1000000000;
      when.it_value.tv_nsec = std::max<long>(1, at % 1000000000);
    }
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
  }
};

ClockPcm* self(snd_pcm_ioplug_t* io) { return static_cast<ClockPcm*>(io->private_data); }

int onStart(snd_pcm_ioplug_t* io) {
  ClockPcm* p = self(io);
  p->startNs = monotonicNs();
  p->running = true;
  p->openRecord();
  if (p->log != nullptr) {
    std::fprintf(p->log, "start %" PRIu64 " %" PRId64 " %u\n", p->segmentStart, p->startNs, io->rate);
    std::fprintf(p->log, "shape %s %s %u channels, period %lu, buffer %lu, avail_min %lu\n",
                 snd_pcm_access_name(io->access), snd_pcm_format_name(io->format), io->channels,
                 io->period_size, io->buffer_size, p->availMin);
    std::fflush(p->log);
  }
  p->arm();
  return 0;
}

int onStop(snd_pcm_ioplug_t* io) {
  ClockPcm* p = self(io);
  if (p->running) p->endSegment(p->played(monotonicNs()));
  p->arm();
  return 0;
}

snd_pcm_sframes_t onPointer(snd_pcm_ioplug_t* io) {
  ClockPcm* p = self(io);
  if (io->state == SND_PCM_STATE_XRUN) return -EPIPE;
  if (!p->running) return 0;
  const std::int64_t now = monotonicNs();
  if (p->ranDry(now)) {
    p->endSegment(p->written);
    return -EPIPE;
  }
  return static_cast<snd_pcm_sframes_t>(p->played(now) % p->boundary);
}

// The first channel of any layout ALSA hands over, as floats.
snd_pcm_sframes_t onTransfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                             snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  ClockPcm* p = self(io);
  p->openRecord();
  if (p->samples != nullptr) {
    const snd_pcm_channel_area_t& a = areas[0];
    const auto* base = static_cast<const unsigned char*>(a.addr);
    p->scratch.resize(size);
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
      const unsigned char* at = base + (a.first + (offset + i) * a.step) / 8;
      float x = 0;
      if (io->format == SND_PCM_FORMAT_FLOAT_LE) {
        std::memcpy(&x, at, sizeof x);
      } else if (io->format == SND_PCM_FORMAT_S16_LE) {
        std::int16_t v = 0;
        std::memcpy(&v, at, sizeof v);
        x = static_cast<float>(v) / 32768.0f;
      } else {
        std::int32_t v = 0;
        std::memcpy(&v, at, sizeof v);
        x = static_cast<float>(static_cast<double>(v) / 2147483648.0);
      }
      p->scratch[i] = x;
    }
    std::fwrite(p->scratch.data(), sizeof(float), size, p->samples);
    p->fileFrames += size;
  }
  p->written += size;
  if (p->running) p->arm();
  return static_cast<snd_pcm_sframes_t>(size);
}

int onPrepare(snd_pcm_ioplug_t* io) {
  ClockPcm* p = self(io);
  if (p->running) p->endSegment(p->played(monotonicNs()));
  if (p->samples != nullptr) std::fflush(p->samples);
  p->segmentStart = p->fileFrames;
  p->written = 0;
  p->arm();
  return 0;
}

int onDelay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* frames) {
  const ClockPcm* p = self(io);
  *frames = static_cast<snd_pcm_sframes_t>(p->written - p->played(monotonicNs()));
  return 0;
}

int onPollRevents(snd_pcm_ioplug_t* io, struct pollfd* fds, unsigned int, unsigned short* revents) {
  ClockPcm* p = self(io);
  std::uint64_t expirations = 0;
  if (p->running && (fds[0].revents & POLLIN) != 0) {
    if (read(p->timer, &expirations, sizeof expirations) < 0) expirations = 0;
  }
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(io->pcm);
  *revents = 0;
  if (avail < 0) {
    *revents = POLLOUT | POLLERR;
  } else if (static_cast<snd_pcm_uframes_t>(avail) >= p->availMin || (!p->running && avail > 0)) {
    *revents = POLLOUT;
  }
  if (p->running) p->arm();
  return 0;
}

int onClose(snd_pcm_ioplug_t* io) {
  ClockPcm* p = self(io);
  if (p->running) p->endSegment(p->played(monotonicNs()));
  if (p->samples != nullptr) std::fclose(p->samples);
  if (p->log != nullptr) std::fclose(p->log);
  ::close(p->timer);
  delete p;
  return 0;
}

int onSwParams(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params) {
  ClockPcm* p = self(io);
  snd_pcm_sw_params_get_avail_min(params, &p->availMin);
  p->availMin = std::max<snd_pcm_uframes_t>(1, p->availMin);
  snd_pcm_sw_params_get_boundary(params, &p->boundary);
  p->boundary = std::max<snd_pcm_uframes_t>(1, p->boundary);
  return 0;
}

const snd_pcm_ioplug_callback_t callbacks = {
    .start = onStart,
    .stop = onStop,
    .pointer = onPointer,
    .transfer = onTransfer,
    .close = onClose,
    .hw_params = nullptr,
    .hw_free = nullptr,
    .sw_params = onSwParams,
    .prepare = onPrepare,
    .drain = nullptr,
    .pause = nullptr,
    .resume = nullptr,
    .poll_descriptors_count = nullptr,
    .poll_descriptors = nullptr,
    .poll_revents = onPollRevents,
    .dump = nullptr,
    .delay = onDelay,
    .query_chmaps = nullptr,
    .get_chmap = nullptr,
    .set_chmap = nullptr,
};

int constrain(snd_pcm_ioplug_t* io) {
  static const unsigned int access[] = {SND_PCM_ACCESS_MMAP_INTERLEAVED, SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int formats[] = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S16_LE,
                                         SND_PCM_FORMAT_S32_LE};
  int error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 2, access);
  if (error == 0) error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 3, formats);
  if (error == 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
  if (error == 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
  if (error == 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
  if (error == 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
  if (error == 0) error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 4 << 20);
  return error;
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(clock) {
  if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
  auto* p = new ClockPcm;
  snd_config_iterator_t i = nullptr;
  snd_config_iterator_t next = nullptr;
  snd_config_for_each(i, next, conf) {
    snd_config_t* entry = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(entry, &id) < 0) continue;
    const std::string key = id;
    if (key == "comment" || key == "type" || key == "hint") continue;
    const char* value = nullptr;
    if (key == "record" && snd_config_get_string(entry, &value) == 0) {
      p->recordDir = value;
      continue;
    }
    SNDERR("clock: unknown field %s", id);
    delete p;
    return -EINVAL;
  }
  p->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (p->timer < 0) {
    const int error = -errno;
    delete p;
    return error;
  }
  p->io.version = SND_PCM_IOPLUG_VERSION;
  p->io.name = "clock: a real-time PCM for measurements";
  p->io.flags = SND_PCM_IOPLUG_FLAG_MONOTONIC | SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
  p->io.callback = &callbacks;
  p->io.private_data = p;
  p->io.poll_fd = p->timer;
  p->io.poll_events = POLLIN;
  p->io.mmap_rw = 0;
  int error = snd_pcm_ioplug_create(&p->io, name, stream, mode);
  if (error < 0) {
    ::close(p->timer);
    delete p;
    return error;
  }
  error = constrain(&p->io);
  if (error < 0) {
    snd_pcm_ioplug_delete(&p->io);
    return error;
  }
  *pcmp = p->io.pcm;
  return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(clock)
}
