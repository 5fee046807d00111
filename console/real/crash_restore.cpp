#include "console/real/crash_restore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

namespace console {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGQUIT, SIGXCPU};

// The handler's only state, filled before it is installed.
int gTerminal = -1;
termios gShellModes{};
// Two buffers: a new reset is written into the one the handler does not read, then made the
// one it reads, so a crash during a resize never writes half of each.
struct ResetBytes {
  char bytes[256];
  size_t length = 0;
};
ResetBytes gResets[2];
std::atomic<int> gCurrent{0};  // lock-free, so the handler may read it
static_assert(std::atomic<int>::is_always_lock_free);
bool gArmed = false;

void onCrash(int signal) {
  // SA_RESETHAND has already put the default action back; the signal raised again below is
  // delivered as soon as this handler returns.
  const ResetBytes& reset = gResets[gCurrent.load(std::memory_order_acquire)];
  size_t done = 0;
  while (done < reset.length) {
    const ssize_t written = write(gTerminal, reset.bytes + done, reset.length - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  tcsetattr(gTerminal, TCSANOW, &gShellModes);
  raise(signal);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A crash in one handler must not run into another half-way: they all wait for it.
  for (int other : kCrashSignals) sigaddset(&action.sa_mask, other);
  action.sa_flags = handler == SIG_DFL ? 0 : static_cast<int>(SA_RESETHAND);
  sigaction(signal, &action, nullptr);
}

void setReset(const std::string& reset) {
  const int next = 1 - gCurrent.load(std::memory_order_relaxed);
  ResetBytes& spare = gResets[next];
  spare.length = std::min(reset.size(), sizeof spare.bytes);
  std::memcpy(spare.bytes, reset.data(), spare.length);
  gCurrent.store(next, std::memory_order_release);
}

}  // namespace

void armCrashRestore(int terminalDescriptor, const termios& shellModes, const std::string& reset) {
  gTerminal = terminalDescriptor;
  gShellModes = shellModes;
  setReset(reset);
  for (int signal : kCrashSignals) setAction(signal, onCrash);
  gArmed = true;
}

void updateCrashReset(const std::string& reset) {
  if (gArmed) setReset(reset);
}

void disarmCrashRestore() {
  for (int signal : kCrashSignals) setAction(signal, SIG_DFL);
  gArmed = false;
}

}  // namespace console
