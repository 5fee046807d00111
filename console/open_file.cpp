#include "console/open_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/device_error.h"
#include "console/file_paths.h"

namespace fs = std::filesystem;

namespace console {

namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;
bool folderExists(const fs::path& path) {
  std::error_code ec;
  return !path.has_parent_path() || fs::is_directory(path.parent_path(), ec);
}

}  // namespace

void failWithErrno(int error, const fs::path& path, const std::string& where, const std::string& detail) {
  std::string message = errnoMessage(error);
  if (error == ENOENT && !folderExists(path)) message = "Path not found";
  throw DeviceError(message, where, detail);
}

OpenFile::OpenFile(fs::path path, std::string where, std::string detail, Access access)
    : path_(std::move(path)), where_(std::move(where)), detail_(std::move(detail)), access_(access) {}

OpenFile::~OpenFile() {
  if (fd_ >= 0 && !viaWorkFile_) ::close(fd_);
}

void OpenFile::fail(int error, const fs::path& path) const { failWithErrno(error, path, where_, detail_); }
void OpenFile::fail(const std::string& message) const { throw DeviceError(message, where_, detail_); }

void OpenFile::open() {
  switch (access_) {
    case Access::Input:
      openExisting(O_RDONLY);
      break;
    case Access::ReadOnlyBytes: {
      struct stat info = {};
      if (::lstat(path_.c_str(), &info) != 0) createEmpty();
      openExisting(O_RDONLY);
      break;
    }
    case Access::Replaced:
      openFd(O_RDWR | O_CREAT | O_TRUNC);
      break;
    case Access::AtomicOutput:
      openSave();
      break;
  }
}

unsigned char OpenFile::getByte() {
  flushWrites();
  if (readPos_ == readBuffer_.size() && !fillReadBuffer()) fail(kInputPastEnd);
  ++position_;
  return readBuffer_[readPos_++];
}

bool OpenFile::atEnd() {
  flushWrites();
  return readPos_ == readBuffer_.size() && !fillReadBuffer();
}

void OpenFile::write(std::string_view text) {
  if (access_ == Access::Input || access_ == Access::ReadOnlyBytes) fail("Bad file mode");
  dropReadBuffer();
  writeBuffer_.append(text);
  if (writeBuffer_.size() >= kBufferSize) flushWrites();
}

void OpenFile::close() {
  if (writeFailed_ && access_ == Access::AtomicOutput) {
    // The caller has had the error; an unfinished file must never replace the old one.
    closeFd();
    return;
  }
  flushWrites();
  if (access_ == Access::AtomicOutput) {
    if (inPlace_ && ::ftruncate(fd_, static_cast<off_t>(position_)) != 0) fail(errno, target_);
    if (::fsync(fd_) != 0) fail(errno, target_);
    if (!inPlace_) finishSave();
  }
  if (const int error = closeFd(); error != 0) fail(error, path_);
}

int OpenFile::closeFd() {
  int error = 0;
  if (viaWorkFile_) {
    error = work_.close();
  } else if (fd_ >= 0 && ::close(fd_) != 0) {
    error = errno;
  }
  fd_ = -1;
  viaWorkFile_ = false;
  return error;
}

// For writing, a device such as /dev/null is a fair target; O_NONBLOCK keeps a FIFO without a
// reader from hanging the open (it fails with ENXIO instead). A FIFO that does open is no file
// to write a text in either: it is refused as reading one is.
void OpenFile::openFd(int flags) {
  fd_ = ::open(path_.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) fail(errno, path_);
  struct stat info = {};
  if (::fstat(fd_, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) fail(kBadFileName);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

void OpenFile::openExisting(int flags) {
  // O_NONBLOCK so that a FIFO cannot hang the open; it is refused just below.
  fd_ = ::open(path_.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) fail(errno, path_);
  requireRegular();
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

void OpenFile::createEmpty() {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno, path_);
  ::close(fd);
}

void OpenFile::requireRegular() {
  struct stat info = {};
  if (::fstat(fd_, &info) != 0) fail(errno, path_);
  // A folder where a file belongs reads alike for every kind of file, as the write side says.
  if (S_ISDIR(info.st_mode)) fail("Permission denied");
  if (!S_ISREG(info.st_mode)) fail(kBadFileName);
}

// A save is written to a file nobody sees until it is complete, then put in place of the old
// one in a single step, so a save killed at any moment leaves the old or the new file.
void OpenFile::openSave() {
  int error = 0;
  target_ = followLinks(path_, error);
  if (error != 0) fail(error, path_);
  struct stat old = {};
  targetExisted_ = ::stat(target_.c_str(), &old) == 0;
  if (targetExisted_ && S_ISDIR(old.st_mode)) fail("Permission denied");
  // Renaming over a device or FIFO would replace the node itself.
  if (targetExisted_ && !S_ISREG(old.st_mode)) fail(kBadFileName);
  // Replacing a file its owner made read-only would go around its protection.
  if (targetExisted_ && ::access(target_.c_str(), W_OK) != 0) fail(errno, target_);
  if (!folderExists(target_)) fail(ENOENT, target_);

  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  // A new file would part the other names of a hard-linked file from it; a folder we cannot
  // create in still lets us write a file we may write.
  if (targetExisted_ && (old.st_nlink > 1 || ::access(folder.c_str(), W_OK | X_OK) != 0)) {
    removeDeadSaveLeftovers(folder);  // as a save through the work file does
    if (!openInPlace()) fail(errno, target_);
    return;
  }
  mode_t mode = 0;
  if (targetExisted_) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (const int opened = work_.open(target_, mode); opened != 0) fail(opened, target_);
  fd_ = work_.fd();
  viaWorkFile_ = true;
  ::fchmod(fd_, mode);
  if (targetExisted_) keepOwner(old);
}

bool OpenFile::openInPlace() {
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  inPlace_ = fd_ >= 0;
  return inPlace_;
}

// Root saving over another user's file keeps it theirs. Where the owner cannot be kept (we
// are not root and it is not ours), the old file is written in place instead.
void OpenFile::keepOwner(const struct stat& old) {
  if (::fchown(fd_, old.st_uid, old.st_gid) == 0) return;
  struct stat mine = {};
  if (::fstat(fd_, &mine) == 0 && mine.st_uid == old.st_uid && mine.st_gid == old.st_gid) return;
  closeFd();
  if (!openInPlace()) fail(errno, target_);
}

void OpenFile::finishSave() {
  if (const int error = work_.putInPlace(target_, targetExisted_); error != 0) fail(error, target_);
}

bool OpenFile::fillReadBuffer() {
  readBuffer_.resize(kBufferSize);
  const ssize_t got = ::pread(fd_, readBuffer_.data(), kBufferSize, static_cast<off_t>(position_));
  if (got < 0) fail(errno, path_);
  readBuffer_.resize(static_cast<size_t>(got));
  readPos_ = 0;
  return got > 0;
}

void OpenFile::dropReadBuffer() {
  readBuffer_.clear();
  readPos_ = 0;
}

void OpenFile::flushWrites() {
  size_t done = 0;
  while (done < writeBuffer_.size()) {
    const ssize_t put =
        ::pwrite(fd_, writeBuffer_.data() + done, writeBuffer_.size() - done, static_cast<off_t>(position_));
    if (put < 0) {
      if (errno == EINTR) continue;
      writeBuffer_.clear();
      writeFailed_ = true;
      fail(errno, path_);
    }
    done += static_cast<size_t>(put);
    position_ += static_cast<uint64_t>(put);
  }
  writeBuffer_.clear();
}

}  // namespace console
