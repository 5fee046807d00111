#include "console/real/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace console {
namespace {

// The handlers' only state. A handler may touch nothing else.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gSuspendRequested = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gWakeDescriptor = -1;
struct sigaction gResizeAction = {};  // the handler that was there before wakeOnResize
bool gWakesOnResize = false;

using Handler = void (*)(int, siginfo_t*, void*);

// A null handler puts the default action back.
void setHandler(int signal, Handler handler) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  if (handler == nullptr) {
    action.sa_handler = SIG_DFL;
  } else {
    action.sa_sigaction = handler;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
  }
  sigaction(signal, &action, nullptr);
}

// Every signal whose default action ends the process without a core dump; those with a core
// dump are crashes, left to crash_restore.
constexpr int kStopSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void setStopHandlers(Handler handler) {
  for (int signal : kStopSignals) setHandler(signal, handler);
  // The real-time signals end the process by default too.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) setHandler(signal, handler);
}

void wake() {
  const char byte = 0;
  if (gWakeDescriptor >= 0) {
    [[maybe_unused]] const auto written = write(gWakeDescriptor, &byte, 1);
  }
}

// A SIGPIPE that a failed write of ours raised (the kernel sends it as from the process
// itself), not one sent by another process: the write returns EPIPE and its caller reports
// it; it must not end the program behind that caller's back.
bool fromAFailedWrite(int signal, const siginfo_t* info) {
  if (signal != SIGPIPE || info == nullptr) return false;
  return info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == getpid());
}

void onSignal(int signal, siginfo_t* info, void* /*context*/) {
  const int savedErrno = errno;
  if (fromAFailedWrite(signal, info)) return;
  if (signal == SIGTSTP) {
    gSuspendRequested = 1;
  } else if (signal == SIGCONT) {
    gContinued = 1;
  } else if (gStopSignal == 0) {
    gStopSignal = signal;
  }
  wake();
  errno = savedErrno;
}

void onResize(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  if ((gResizeAction.sa_flags & SA_SIGINFO) != 0) {
    gResizeAction.sa_sigaction(signal, info, context);
  } else if (gResizeAction.sa_handler != SIG_DFL && gResizeAction.sa_handler != SIG_IGN) {
    gResizeAction.sa_handler(signal);
  }
  wake();
  errno = savedErrno;
}

bool makePipe(int (&ends)[2]) {
  if (pipe(ends) != 0) return false;
  for (int end : ends) {
    fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  return true;
}

}  // namespace

std::optional<SignalPipe> SignalPipe::install() {
  if (gWakeDescriptor >= 0) return std::nullopt;
  int ends[2];
  if (!makePipe(ends)) return std::nullopt;
  gStopSignal = 0;
  gSuspendRequested = 0;
  gContinued = 0;
  gWakeDescriptor = ends[1];
  setStopHandlers(onSignal);
  setHandler(SIGTSTP, onSignal);
  setHandler(SIGCONT, onSignal);
  return SignalPipe(ends[0], ends[1]);
}

SignalPipe::SignalPipe(SignalPipe&& other) noexcept : readEnd_(other.readEnd_), writeEnd_(other.writeEnd_) {
  other.readEnd_ = -1;
  other.writeEnd_ = -1;
}

SignalPipe::~SignalPipe() {
  if (writeEnd_ < 0) return;
  setStopHandlers(nullptr);
  setHandler(SIGTSTP, nullptr);
  setHandler(SIGCONT, nullptr);
  if (gWakesOnResize) sigaction(SIGWINCH, &gResizeAction, nullptr);
  gWakesOnResize = false;
  gWakeDescriptor = -1;
  close(readEnd_);
  close(writeEnd_);
}

void SignalPipe::drain() {
  char buffer[64];
  while (read(readEnd_, buffer, sizeof buffer) > 0) {
  }
}

std::optional<int> SignalPipe::takeStopSignal() {
  const int signal = gStopSignal;
  if (signal == 0 || signal < 0) return std::nullopt;
  gStopSignal = -1;  // reported once; later stop signals are not reported again
  return signal;
}

bool SignalPipe::takeSuspendRequest() {
  if (gSuspendRequested == 0) return false;
  gSuspendRequested = 0;
  return true;
}

bool SignalPipe::takeContinued() {
  if (gContinued == 0) return false;
  gContinued = 0;
  return true;
}

void SignalPipe::wakeOnResize() {
  if (gWakesOnResize) return;
  struct sigaction action = {};
  action.sa_sigaction = onResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  gWakesOnResize = sigaction(SIGWINCH, &action, &gResizeAction) == 0;
}

void SignalPipe::stopProcess() {
  setHandler(SIGTSTP, nullptr);
  raise(SIGTSTP);  // the process stops here until it is continued
  setHandler(SIGTSTP, onSignal);
}

}  // namespace console
