#include "console/work_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/file_paths.h"

namespace fs = std::filesystem;

namespace console {

namespace {
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}
}  // namespace

WorkFile::~WorkFile() { close(); }

int WorkFile::open(const fs::path& target, mode_t mode) {
  close();
  const fs::path folder = folderOf(target);
  removeDeadSaveLeftovers(folder);
  errno = 0;
  if (openUnnamed(folder, mode)) return 0;
  if (errno != 0) return errno;
  const fs::path hidden = unfinishedSavePath(target);
  ::unlink(hidden.c_str());  // this process's own, from a save that failed
  fd_ = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd_ < 0) return errno;
  hiddenPath_ = hidden;
  return 0;
}

// Linking an unnamed file in needs /proc; without it, or where the file system has no such
// files, false with errno 0 (the hidden name is used instead).
bool WorkFile::openUnnamed(const fs::path& folder, mode_t mode) {
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd_ < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) errno = 0;
    return false;
  }
  if (::access(procPath(fd_).c_str(), F_OK) != 0) {
    ::close(fd_);
    fd_ = -1;
    errno = 0;
    return false;
  }
  unnamed_ = true;
  return true;
}

int WorkFile::putInPlace(const fs::path& target, bool replacing) {
  if (unnamed_) {
    // A new name can be linked directly; an old one is replaced through the hidden name, which
    // a kill before the rename leaves for the next save to remove.
    const fs::path name = replacing ? unfinishedSavePath(target) : target;
    if (replacing) ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return errno;
    }
    unnamed_ = false;
    if (!replacing) return 0;
    hiddenPath_ = name;
  }
  if (::rename(hiddenPath_.c_str(), target.c_str()) != 0) return errno;
  hiddenPath_.clear();
  return 0;
}

int WorkFile::close() {
  int error = 0;
  if (fd_ >= 0 && ::close(fd_) != 0) error = errno;
  fd_ = -1;
  unnamed_ = false;
  if (!hiddenPath_.empty()) ::unlink(hiddenPath_.c_str());
  hiddenPath_.clear();
  return error;
}

}  // namespace console
