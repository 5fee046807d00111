#include "console/real/sound/latency_trace.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/steady_clock.h"

namespace console::latency_trace {
namespace {

struct Mark {
  double at = 0;
  double toneStart = 0;
};

// One stage's marks: a single writer fills slots in order, the program's thread reads the
// filled ones. A full log drops what comes after (a long run with no key to flush it).
struct StageLog {
  static constexpr std::size_t kCapacity = 8192;
  std::array<Mark, kCapacity> marks{};
  std::atomic<std::size_t> filled{0};
  std::size_t written = 0;  // the program's thread
};

std::atomic<bool> on{false};
std::string path;
double clockOrigin = 0;  // where the machine clock's zero lies on the steady clock itself
std::array<StageLog, 3> logs;
constexpr std::array<const char*, 3> kNames{"key", "handed", "rendered"};

}  // namespace

void start() {
  const char* named = std::getenv("DITDAH_LATENCY_TRACE");
  if (named == nullptr || *named == '\0') return;
  path = named;
  // Written on the steady clock itself (CLOCK_MONOTONIC), which the benchmark reads too.
  const double sinceBoot =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  clockOrigin = sinceBoot - machineSeconds();
  if (std::FILE* file = std::fopen(path.c_str(), "w")) {
    std::fclose(file);
    on.store(true, std::memory_order_release);
  }
}

bool enabled() { return on.load(std::memory_order_relaxed); }

void mark(Stage stage, double at, double toneStart) {
  if (!enabled()) return;
  StageLog& log = logs[static_cast<std::size_t>(stage)];
  const std::size_t slot = log.filled.load(std::memory_order_relaxed);
  if (slot >= StageLog::kCapacity) return;
  // On the steady clock's own scale: the program's may run at the sound device's rate.
  const double toMachine = machineSeconds() - steadySeconds();
  log.marks[slot] = Mark{at + toMachine, toneStart == 0 ? 0 : toneStart + toMachine};
  log.filled.store(slot + 1, std::memory_order_release);
}

void flush() {
  if (!enabled()) return;
  bool fresh = false;
  for (const StageLog& log : logs) fresh = fresh || log.filled.load(std::memory_order_acquire) > log.written;
  if (!fresh) return;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return;
  for (std::size_t stage = 0; stage < logs.size(); ++stage) {
    StageLog& log = logs[stage];
    const std::size_t filled = log.filled.load(std::memory_order_acquire);
    for (; log.written < filled; ++log.written) {
      const Mark& m = log.marks[log.written];
      const double toneStart = m.toneStart == 0 ? 0 : m.toneStart + clockOrigin;
      std::fprintf(file, "%s %.6f %.6f\n", kNames[stage], m.at + clockOrigin, toneStart);
    }
  }
  std::fclose(file);
}

}  // namespace console::latency_trace
