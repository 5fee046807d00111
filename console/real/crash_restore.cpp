#include "console/real/crash_restore.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace console {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGQUIT};

// The handler's only state, filled before it is installed.
int gTerminal = -1;
termios gShellModes{};
char gReset[256];
size_t gResetLength = 0;

void onCrash(int signal) {
  // SA_RESETHAND has already put the default action back; the signal raised again below is
  // delivered as soon as this handler returns.
  size_t done = 0;
  while (done < gResetLength) {
    const ssize_t written = write(gTerminal, gReset + done, gResetLength - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  tcsetattr(gTerminal, TCSANOW, &gShellModes);
  raise(signal);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL ? 0 : static_cast<int>(SA_RESETHAND);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void armCrashRestore(int terminalDescriptor, const termios& shellModes, const std::string& reset) {
  gTerminal = terminalDescriptor;
  gShellModes = shellModes;
  gResetLength = std::min(reset.size(), sizeof gReset);
  std::memcpy(gReset, reset.data(), gResetLength);
  for (int signal : kCrashSignals) setAction(signal, onCrash);
}

void disarmCrashRestore() {
  for (int signal : kCrashSignals) setAction(signal, SIG_DFL);
}

}  // namespace console
