/*
 * Runs a private pulseaudio process and a parec process beside it, both started through spawn()
 * and stopped through end(). The server's files and the recordings lie in one fresh temporary
 * folder, and a pid of -1 means that there is no such process. start() must succeed before
 * startRecording(), which returns once samples are reaching the file; stopRecording() ends parec
 * and turns that file into floats. kill() and the destructor end both processes and remove the
 * folder.
 */
#include "pulse_null_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace console::testing {
namespace {

using namespace std::chrono_literals;

// Runs `argv` with the extra environment, stdout to `out` (or /dev/null), stderr to `err`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
            const std::string& err) {
  // The extra entries go ahead of the inherited ones because a getenv that takes the first match
  // then finds ours, even where the caller has its own HOME or XDG_RUNTIME_DIR.
  std::vector<std::string> environment = env;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  // Pointers are taken only once the list is complete: a string added later could move the others
  // and leave these dangling.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  argp.reserve(args.size() + 1);
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  // posix_spawnp returns its error instead of setting errno; every failure becomes -1, which the
  // callers test as <= 0.
  if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool canConnect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte less than the field is copied into a zeroed struct, so the path stays terminated.
  // "/tmp/ditdah-pulse-XXXXXX/native" is 31 characters, well within it.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return ok;
}

// Ends and reaps a child, then sets its pid to -1 so that a second call does nothing.
void end(pid_t& pid, int signal) {
  if (pid <= 0) return;
  // A process stopped by freeze() would leave SIGINT or SIGTERM pending, so it has to be continued
  // first.
  kill(pid, SIGCONT);
  kill(pid, signal);
  int status = 0;
  // waitpid gives 0 while the child still runs: 200 rounds of 10 ms allow it about 2 s. If the
  // loop reaped it, the call below gives -1 and SIGKILL is skipped.
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

// A true answer also reaps the child, and its pid may then be reused; start() therefore sets
// server_ to -1 at once.
bool exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

PulseNullSink::~PulseNullSink() {
  // The recorder goes first, while the server it is connected to still runs.
  end(recorder_, SIGINT);
  end(server_, SIGTERM);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool PulseNullSink::start(std::string& why, Rewinds rewinds) {
  char pattern[] = "/tmp/ditdah-pulse-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    why = "no temporary directory";
    return false;
  }
  dir_ = pattern;
  socket_ = dir_ + "/native";
  // Every file of the server's own in its folder (it takes XDG_CONFIG_HOME before HOME).
  const std::vector<std::string> env = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "XDG_CONFIG_HOME=" + dir_,
                                        "XDG_STATE_HOME=" + dir_, "PULSE_RUNTIME_PATH=" + dir_ + "/pulse"};
  // norewinds: an idle null sink renders far ahead and would rewind for a new stream,
  // clipping onsets in the monitor.
  server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--log-target=stderr", "-L",
                   std::string("module-null-sink sink_name=capture rate=48000 channels=1") +
                       (rewinds == Rewinds::No ? " norewinds=1" : ""),
                   "-L", "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"},
                  env, "", dir_ + "/server.log");
  if (server_ <= 0) {
    why = "pulseaudio cannot be started (is it installed?)";
    return false;
  }
  // 500 rounds of 10 ms make the 5 s of the message below. A connection is tried because a started
  // process is not yet a listening one.
  for (int i = 0; i < 500 && !canConnect(socket_); ++i) {
    if (exited(server_)) {
      server_ = -1;
      why = "pulseaudio exited at once (see its log)";
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  if (!canConnect(socket_)) {
    why = "pulseaudio did not open its socket within 5 s";
    return false;
  }
  setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
  // The server asks for none, but a client makes a cookie where it finds none: here, not in HOME.
  setenv("PULSE_COOKIE", (dir_ + "/cookie").c_str(), 1);
  return true;
}

bool PulseNullSink::startRecording(std::string& why) {
  recording_ = dir_ + "/capture.f32";
  recorder_ = spawn({"parec", "--device=capture.monitor", "--latency-msec=10", "--format=float32le",
                     "--rate=48000", "--channels=1", "--raw"},
                    {}, recording_, dir_ + "/parec.log");
  if (recorder_ <= 0) {
    why = "parec cannot be started (pulseaudio-utils missing?)";
    return false;
  }
  // Recording has begun once data flows: the null sink runs even when nothing plays.
  for (int i = 0; i < 500; ++i) {
    struct stat st = {};
    // 4800 samples of 4 bytes are 19,200 bytes, a tenth of a second at 48 kHz mono.
    if (stat(recording_.c_str(), &st) == 0 && st.st_size >= off_t{4800} * 4) return true;
    if (exited(recorder_)) break;
    std::this_thread::sleep_for(10ms);
  }
  why = "parec recorded nothing";
  return false;
}

std::vector<float> PulseNullSink::stopRecording() {
  // end() returns after parec has exited, so nothing is still being written when the file is read.
  end(recorder_, SIGINT);
  std::ifstream in(recording_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division drops a sample cut off at the end: 19,203 bytes give 4800 floats.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

void PulseNullSink::freeze() {
  // The check matters: kill with a pid of -1 would signal every process this user may signal. The
  // :: is needed because the member kill() hides the system call.
  if (server_ > 0) ::kill(server_, SIGSTOP);
}

void PulseNullSink::kill() {
  end(recorder_, SIGKILL);
  end(server_, SIGKILL);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  // An empty name tells the destructor that there is no folder left to remove.
  dir_.clear();
}

void PulseNullSink::thaw() {
  if (server_ > 0) ::kill(server_, SIGCONT);
}

}  // namespace console::testing
