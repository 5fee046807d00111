#pragma once
// While a render writes its temporary file, SIGINT, SIGTERM and SIGHUP remove that file
// before they end the process (by the signal itself, so a calling shell sees it). One at a
// time: the handlers need process-wide state.

#include <signal.h>

#include <string>

namespace practice {

class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::string& path);
  ~RemoveOnSignal();  // the previous handlers again
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;
};

// SIGINT, SIGTERM and SIGHUP held back for as long as it lives; one that came meanwhile is
// taken when it ends.
class HeldStopSignals {
 public:
  HeldStopSignals();
  ~HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace practice
