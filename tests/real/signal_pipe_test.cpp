/*
 * Checks that signals which would normally end the process are reported once through SignalPipe,
 * while a write into a broken pipe only fails with an error. Each test drains the pipe before
 * asking for the stop signal.
 */
#include "console/real/signal_pipe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace console {
namespace {

// As from another shell: a SIGPIPE the process sends itself looks like one a failed write raised.
void sendFromAnotherProcess(int signal) {
  // Taken before the fork, because getpid() in the child would name the child.
  const pid_t parent = getpid();
  const pid_t child = fork();
  // _exit leaves out the exit handlers and stream buffers copied from the test process.
  if (child == 0) _exit(kill(parent, signal) == 0 ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool woken(const SignalPipe& signals) {
  pollfd watched{signals.descriptor(), POLLIN, 0};
  // A zero timeout makes this a check of the present state, without waiting.
  return poll(&watched, 1, 0) == 1;
}

TEST(SignalPipe, EverySignalThatWouldEndTheProcessAsksItToStopInstead) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGPOLL,
                     SIGPWR, SIGRTMIN, SIGRTMAX}) {
    auto signals = SignalPipe::install();
    ASSERT_TRUE(signals.has_value());
    sendFromAnotherProcess(signal);  // and the process is still here
    EXPECT_TRUE(woken(*signals)) << signal;
    signals->drain();
    EXPECT_EQ(signals->takeStopSignal(), signal);
    EXPECT_FALSE(signals->takeStopSignal().has_value()) << "reported once";
  }
}

TEST(SignalPipe, AWriteIntoAClosedPipeFailsWithoutStoppingTheProgram) {
  auto signals = SignalPipe::install();
  ASSERT_TRUE(signals.has_value());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With no reader left, the write below raises SIGPIPE in this very process, unlike the one sent
  // by a child above.
  close(ends[0]);
  const char byte = 'x';
  EXPECT_EQ(write(ends[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
  signals->drain();
  EXPECT_FALSE(signals->takeStopSignal().has_value());
}

}  // namespace
}  // namespace console
