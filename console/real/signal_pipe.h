#pragma once
// The signals the real platform reacts to, turned into a descriptor that poll() can wait on
// (the self-pipe): SIGINT, SIGTERM, SIGHUP and every other signal whose default action ends
// the process without a core dump (SIGUSR1, SIGALRM, SIGPIPE, the real-time signals ...) ask
// the program to stop, so that it gives the terminal back first; SIGTSTP (Ctrl-Z) asks
// it to suspend; SIGCONT says it was resumed; SIGWINCH (once asked) only wakes. The handlers only record and
// wake; the platform acts at its next call. One instance at a time: the handlers need process-wide state.

#include <optional>

namespace console {

class SignalPipe {
 public:
  // Null when another instance exists or no pipe can be had.
  static std::optional<SignalPipe> install();
  SignalPipe(SignalPipe&& other) noexcept;
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;
  SignalPipe& operator=(SignalPipe&&) = delete;
  ~SignalPipe();

  int descriptor() const { return readEnd_; }
  // Empties the pipe. The stop signal, once one arrived, is returned once.
  void drain();
  std::optional<int> takeStopSignal();
  bool takeSuspendRequest();
  bool takeContinued();
  // Stops the process as Ctrl-Z would have, returning when it is continued.
  void stopProcess();
  // Wakes the descriptor on a window size change too, after the handler in place (curses')
  // has run: a resize that lands just before the wait must not wait for the next key.
  void wakeOnResize();

 private:
  SignalPipe(int readEnd, int writeEnd) : readEnd_(readEnd), writeEnd_(writeEnd) {}
  int readEnd_;
  int writeEnd_;
};

}  // namespace console
