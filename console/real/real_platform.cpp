#include "console/real/real_platform.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include "console/real/quiet_stderr.h"
#include "console/real/signal_pipe.h"
#include "console/real/sound/latency_trace.h"
#include "console/real/terminal.h"
#include "console/steady_clock.h"

namespace console {
namespace {

// A tone queued this late still joins the one before it. The sink has rendered up to about
// 10 ms behind the model clock when a tone is handed over (a prompt stream on a sound server,
// which a key waits for, 1.5 ms), so a later start would be clipped; past the grace the tone
// starts when it is queued instead.
constexpr double kToneGrace = 0.008;
constexpr double kPromptToneGrace = 0.001;
// The longest a Ctrl-Z waits for the sound's fade to reach the device.
constexpr double kSettleSeconds = 0.25;

// The folder the program was started in. One deleted under the shell has no path any more;
// the shell's PWD then names it, when nothing else is there now, so that the file screens
// can say "Path not found" as they do for a folder that goes away during a run. Without
// such a name, ".": the deleted folder itself, where no file can be made.
std::filesystem::path startFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (!error) return folder;
  struct stat info = {};
  const char* shellFolder = std::getenv("PWD");
  if (shellFolder != nullptr && shellFolder[0] == '/' && ::stat(shellFolder, &info) != 0 && errno == ENOENT) {
    return shellFolder;
  }
  return ".";
}

// A run holds the terminal, its log, the signal pipe, the sound server's connection and its
// wake-ups, the progress store and its journal, and text, setup and printer files: about two
// dozen at most. Below this limit some of them would fail one by one, each with a message
// that hides the cause, so the program refuses to start and names the limit instead.
constexpr rlim_t kFewestDescriptors = 32;

std::string descriptorLimitProblem() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kFewestDescriptors) return {};
  return "too few file descriptors: the limit is " + std::to_string(limit.rlim_cur) + " (ulimit -n), and " +
         std::to_string(kFewestDescriptors) + " are needed";
}
class Silence final : public ToneSink {
 public:
  void play(const ToneSegment&) override {}
  void stop(double) override {}
};

class RealPlatform final : public Platform {
 public:
  RealPlatform(SignalPipe signals, std::unique_ptr<Terminal> terminal, SoundOpener openSound)
      : signals_(std::move(signals)),
        terminal_(std::move(terminal)),
        stderrAway_(screenTimeLog_.descriptor()),
        sink_(openSound != nullptr ? openSound() : std::make_unique<Silence>()) {}

  ~RealPlatform() override {
    // The terminal first: the shell must get it back even if the sound takes a moment.
    terminal_->restore();
    latency_trace::flush();
  }

  double now() override { return steadySeconds(); }

  std::optional<KeyString> readKey() override {
    handleSignals();
    readTerminal();
    return keys_.take();
  }

  void waitUntil(double deadline, bool wakeOnKey) override {
    handleSignals();
    if (wakeOnKey) {
      readTerminal();
      if (!keys_.empty()) return;
    }
    const double remaining = deadline - now();
    if (remaining <= 0) return;
    latency_trace::flush();  // about to sleep anyway
    int timeoutMs = -1;
    if (std::isfinite(remaining)) {
      timeoutMs = static_cast<int>(std::min(std::ceil(remaining * 1000.0), double{INT_MAX}));
    }
    // The terminal is watched even when the caller waits for something else (the tone
    // queue): keys are taken in as they come, so the Esc delay tells a lone Esc from the
    // start of a sequence by the real gap between the bytes, never by how they piled up.
    pollfd watched[2] = {{signals_.descriptor(), POLLIN, 0}, {terminal_->inputDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw SignalStop{SIGHUP};  // the terminal has gone away
    }
    handleSignals();
    // A woken signal pipe may mean a resize: let curses take it now, not at the next key.
    if (((watched[0].revents | watched[1].revents) & POLLIN) != 0) readTerminal();
  }

  void pollWithoutWait() override { handleSignals(); }

  void setLineEntry(bool reading) override {
    keys_.setCapacity(reading ? TypeAhead::kLineEntryCapacity : TypeAhead::kCapacity);
  }

  void present(const ScreenGrid& grid) override {
    handleSignals();
    terminal_->present(grid);
  }

  ToneSink& toneSink() override { return *sink_; }

  std::string timeOfDay() override {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
  }

  std::filesystem::path workingDirectory() override { return startFolder(); }

  double toneGrace(ToneUrgency urgency) const override {
    return urgency == ToneUrgency::Prompt ? kPromptToneGrace : kToneGrace;
  }

  std::string afterEndNote() const override { return screenTimeLog_.afterEndNote(); }

  std::optional<double> takeResumed() override { return std::exchange(stoppedAt_, std::nullopt); }

 private:
  void readTerminal() {
    const size_t before = keys_.size();
    if (!terminal_->readInput(keys_)) throw SignalStop{SIGHUP};  // the terminal has gone away
    if (keys_.size() > before) latency_trace::mark(latency_trace::Stage::KeyRead, now());
  }

  void handleSignals() {
    signals_.drain();
    if (auto signal = signals_.takeStopSignal()) throw SignalStop{*signal};
    if (signals_.takeSuspendRequest()) {
      // The tone that sounds fades out before the process stops, so the device plays out
      // a fade, never a step; the character is sent again once the program goes on.
      stoppedAt_ = now();
      sink_->stop(*stoppedAt_);
      sink_->settle(kSettleSeconds);
      terminal_->suspend();
      signals_.stopProcess();
      signals_.takeContinued();
      terminal_->resume();
    }
    if (signals_.takeContinued()) terminal_->resume();  // stopped from outside: redraw
  }

  SignalPipe signals_;
  std::unique_ptr<Terminal> terminal_;
  // While the screen is up nothing may write on it: stderr goes to a log until the end.
  ScreenTimeLog screenTimeLog_{logProgramName()};
  StderrAway stderrAway_;
  std::unique_ptr<ToneSink> sink_;
  TypeAhead keys_;
  std::optional<double> stoppedAt_;  // Ctrl-Z stopped the process then; the machine not yet told
};

}  // namespace

std::unique_ptr<Platform> openRealPlatform(std::string& error, SoundOpener openSound) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  // The handlers go in before curses starts, so curses leaves these signals to us.
  if (const std::string limit = descriptorLimitProblem(); !limit.empty()) {
    error = limit;
    return nullptr;
  }
  errno = 0;
  auto signals = SignalPipe::install();
  if (!signals) {
    error = errno == EMFILE || errno == ENFILE
                ? "no file descriptor left for the signal pipe"
                : "cannot set up signal handling (is the terminal already in use?)";
    return nullptr;
  }
  auto terminal = Terminal::open(error);
  if (!terminal) return nullptr;
  signals->wakeOnResize();  // after curses has put in its own resize handler
  latency_trace::start();
  return std::make_unique<RealPlatform>(std::move(*signals), std::move(terminal), openSound);
}

}  // namespace console

namespace console {

void endProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

void endProcessBySignal(int signal) {
  std::fflush(nullptr);
  // The default action, so that a calling shell sees the signal (and a loop stops on it).
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // a signal whose default action does not end the process
}

}  // namespace console
