#include "console/real/quiet_stderr.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/glyphs.h"

namespace console {

StderrAway::StderrAway(const char* target) {
  int fd = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  sendTo(fd);
  if (fd >= 0) ::close(fd);
}

StderrAway::StderrAway(int fd) {
  if (fd >= 0) {
    sendTo(fd);
    return;
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  sendTo(null);
  if (null >= 0) ::close(null);
}

void StderrAway::sendTo(int fd) {
  std::fflush(stderr);
  saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && fd >= 0) dup2(fd, 2);
}

StderrAway::~StderrAway() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, 2);
    ::close(saved_);
  }
}

namespace {

constexpr off_t kLongestLog = off_t{64} * 1024;  // past this, only the newest part is kept
constexpr size_t kKeptPart = size_t{16} * 1024;

// The state folder of the XDG base directories: only absolute names count, as they say.
std::filesystem::path stateFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::filesystem::path(state) / "ditdah";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state" / "ditdah";
  }
  return {};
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

// Why an open log is no file to write in, empty when it is one.
std::string unfitLog(int fd) {
  struct stat info = {};
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  if (info.st_uid != geteuid()) return "belongs to another user";
  if (info.st_nlink != 1) return "has other names (hard links)";
  return {};
}

}  // namespace

std::string logProgramName() {
  const std::string name = program_invocation_short_name;
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._-") == std::string::npos;
  return plain && name[0] != '.' ? name : std::string("ditdah");
}

ScreenTimeLog::ScreenTimeLog(const std::string& program) : program_(program) {
  const std::filesystem::path folder = stateFolder();
  if (folder.empty()) return;  // no home to keep a log in: nothing to say
  const std::filesystem::path file = folder / (program + ".log");
  path_ = file.string();
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    without("cannot be made (" + std::string(std::strerror(errno)) + ")");
    return;
  }
  // Appended, so a run's chatter is still there when the user looks after the next run; each
  // run begins with a line of its own.
  const int opened = ::open(
      file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (opened < 0) {
    const int openError = errno;
    without(openError == ELOOP ? "is a symbolic link"
                               : "cannot be opened (" + std::string(std::strerror(openError)) + ")");
    return;
  }
  fd_.reset(opened);
  if (const std::string why = unfitLog(fd_.get()); !why.empty()) {
    without(why);
    return;
  }
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
  keepShort(fd_.get());
  char stamp[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string line =
      "--- " + program + " started " + stamp + ", process " + std::to_string(getpid()) + "\n";
  if (::write(fd_.get(), line.data(), line.size()) < 0) {
    without("cannot be written (" + std::string(std::strerror(errno)) + ")");
  }
}

void ScreenTimeLog::without(const std::string& why) {
  note_ = program_ + ": no log kept: " + printableName(path_) + " " + why;
  fd_.reset();
}

}  // namespace console
