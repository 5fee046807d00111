/*
 * Keeps the temporary file's path where a signal handler can reach it, and swaps the stop signals'
 * handlers for the life of a RemoveOnSignal. HeldStopSignals works apart from that, through the
 * calling thread's signal mask.
 */
#include "practice/render/render_interrupt.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace practice {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Only what a signal handler may touch: a fixed buffer and a flag.
char gPath[PATH_MAX + 1];
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[kStopSignals.size()];

// The signal is blocked while its handler runs, so the raised one stays pending and ends the
// process by default action once the handler returns.
extern "C" void removeAndStop(int signal) {
  if (gArmed != 0) ::unlink(gPath);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  if (gArmed != 0) throw std::logic_error("one temporary file at a time");
  // A path of exactly PATH_MAX bytes still fits, as gPath has one more for the terminating zero.
  if (path.size() > PATH_MAX) throw std::length_error("path too long");
  std::memcpy(gPath, path.c_str(), path.size() + 1);
  struct sigaction action = {};
  action.sa_handler = removeAndStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  // Set once gPath is complete and before a handler is installed, so the handler finds a whole
  // path.
  gArmed = 1;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], &action, &gPrevious[i]);
    // A signal the caller ignores (a background job's SIGINT) stays ignored.
    if (gPrevious[i].sa_handler == SIG_IGN) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  }
}

HeldStopSignals::HeldStopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : kStopSignals) sigaddset(&stops, signal);
  ::pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

// Puts back the earlier mask instead of unblocking, so a signal that was already blocked stays so.
HeldStopSignals::~HeldStopSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

RemoveOnSignal::~RemoveOnSignal() {
  // The handlers go first: until its own is replaced, a signal still removes the file.
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  gArmed = 0;
}

}  // namespace practice
