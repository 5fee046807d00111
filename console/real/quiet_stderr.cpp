#include "console/real/quiet_stderr.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace console {

StderrAway::StderrAway(const char* target) {
  std::fflush(stderr);
  saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  int fd = open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && fd >= 0) dup2(fd, 2);
  if (fd >= 0) close(fd);
}

StderrAway::~StderrAway() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, 2);
    close(saved_);
  }
}

namespace {

constexpr off_t kLongestLog = off_t{64} * 1024;  // past this, only the newest part is kept
constexpr size_t kKeptPart = size_t{16} * 1024;

// The program's own name, for its log: ditdah1 and ditdah2 never share one.
std::string logName() {
  std::string name = program_invocation_short_name;
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._-") == std::string::npos;
  return (plain && name[0] != '.' ? name : std::string("ditdah")) + ".log";
}

// A log that has grown long keeps its newest lines, from a line start.
void keepShort(int fd) {
  struct stat info = {};
  if (fstat(fd, &info) != 0 || info.st_size <= kLongestLog) return;
  std::string tail(kKeptPart, '\0');
  const ssize_t got = pread(fd, tail.data(), tail.size(), info.st_size - static_cast<off_t>(kKeptPart));
  if (got <= 0) return;
  tail.resize(static_cast<size_t>(got));
  const size_t lineStart = tail.find('\n');
  tail.erase(0, lineStart == std::string::npos ? 0 : lineStart + 1);
  if (ftruncate(fd, 0) != 0) return;
  if (write(fd, tail.data(), tail.size()) < 0) return;
}

}  // namespace

std::string screenTimeLogPath() {
  std::filesystem::path folder;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    folder = std::filesystem::path(state) / "ditdah";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::filesystem::path(home) / ".local" / "state" / "ditdah";
  } else {
    return {};
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return {};
  const std::filesystem::path log = folder / logName();
  // Appended, so a run's chatter is still there when the user looks after the next run; each
  // run begins with a line of its own.
  const int fd = open(log.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  keepShort(fd);
  char stamp[64] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  const std::string line = "--- " + logName().substr(0, logName().size() - 4) + " started " + stamp +
                           ", process " + std::to_string(getpid()) + "\n";
  if (write(fd, line.data(), line.size()) < 0) {
    close(fd);
    return {};
  }
  close(fd);
  return log.string();
}

}  // namespace console
