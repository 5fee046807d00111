#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "console/device_error.h"

namespace fs = std::filesystem;

namespace console {

std::string errnoMessage(int error) {
  switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "Disk full";
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case ENXIO:
    case ENODEV: return kBadFileName;
    case EMFILE:
    case ENFILE: return "Too many files";
    default: return "Device I/O error";
  }
}

namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;

char asciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// An entry of `path`'s directory whose name differs from it only in case, when exactly one does.
std::optional<fs::path> caseInsensitiveMatch(const fs::path& path) {
  std::error_code ec;
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  std::optional<fs::path> found;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    if (equalsIgnoringCase(it->path().filename().string(), wanted)) {
      if (found) return std::nullopt;
      found = it->path();
    }
  }
  return found;
}

bool pathExists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void fail(int error, const fs::path& path, const std::string& where) {
  std::string message = errnoMessage(error);
  if (error == ENOENT && path.has_parent_path() && !fs::is_directory(path.parent_path())) {
    message = "Path not found";
  }
  throw DeviceError(message, where);
}

std::string describe(const std::string& operation, const std::string& name, int number) {
  return operation + " \"" + name + "\" as #" + std::to_string(number);
}

}  // namespace

class OpenFile {
 public:
  OpenFile(fs::path path, std::string where, Access access) : path_(std::move(path)), where_(std::move(where)), access_(access) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  }

  void open() {
    switch (access_) {
      case Access::Input: openExisting(O_RDONLY); break;
      case Access::ReadOnlyBytes:
        if (!pathExists(path_)) createEmpty();
        openExisting(O_RDONLY);
        break;
      case Access::Output:
      case Access::Replaced: openFd(O_RDWR | O_CREAT | O_TRUNC); break;
      case Access::ByteAccess: openFd(O_RDWR | O_CREAT); break;
      case Access::AtomicOutput: openTemporary(); break;
    }
  }

  unsigned char getByte() {
    flushWrites();
    if (readPos_ == readBuffer_.size() && !fillReadBuffer()) throw DeviceError(kInputPastEnd, where_);
    ++position_;
    return readBuffer_[readPos_++];
  }

  bool atEnd() {
    flushWrites();
    return readPos_ == readBuffer_.size() && !fillReadBuffer();
  }

  void write(std::string_view text) {
    if (access_ == Access::Input || access_ == Access::ReadOnlyBytes) throw DeviceError("Bad file mode", where_);
    dropReadBuffer();
    writeBuffer_.append(text);
    if (writeBuffer_.size() >= kBufferSize) flushWrites();
  }

  bool isAtomic() const { return access_ == Access::AtomicOutput; }

  // Flushes and closes; for an atomic output, renames the finished file over the target.
  void close() {
    if (writeFailed_ && !tempPath_.empty()) {
      // The caller has had the error; an unfinished file must never replace the old one.
      ::close(fd_);
      fd_ = -1;
      ::unlink(tempPath_.c_str());
      tempPath_.clear();
      return;
    }
    flushWrites();
    if (!tempPath_.empty()) {
      if (::fsync(fd_) != 0) fail(errno, path_, where_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno, path_, where_);
    if (!tempPath_.empty()) {
      if (::rename(tempPath_.c_str(), target_.c_str()) != 0) fail(errno, target_, where_);
      tempPath_.clear();
    }
  }

 private:
  // For writing, a device such as /dev/null is a fair target; O_NONBLOCK keeps a FIFO without
  // a reader from hanging the open (it fails with ENXIO instead).
  void openFd(int flags) {
    fd_ = ::open(path_.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) fail(errno, path_, where_);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }

  void openExisting(int flags) {
    // O_NONBLOCK so that a FIFO cannot hang the open; it is refused just below.
    fd_ = ::open(path_.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) fail(errno, path_, where_);
    requireRegular();
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }

  void createEmpty() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno, path_, where_);
    ::close(fd);
  }

  void requireRegular() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) fail(errno, path_, where_);
    if (!S_ISREG(info.st_mode)) throw DeviceError(kBadFileName, where_);
  }

  void openTemporary() {
    std::error_code ec;
    target_ = path_;
    // Save through a symlink to the file it names, so the link survives.
    const fs::path resolved = fs::canonical(path_, ec);
    if (!ec) target_ = resolved;
    struct stat old {};
    const bool existed = ::stat(target_.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) throw DeviceError("Permission denied", where_);
    // Renaming over a device or FIFO would replace the node itself.
    if (existed && !S_ISREG(old.st_mode)) throw DeviceError(kBadFileName, where_);
    // The rename would replace a file its owner made read-only; writing it in place would not.
    if (existed && ::access(target_.c_str(), W_OK) != 0) fail(errno, target_, where_);
    std::string pattern = target_.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno, target_, where_);
    tempPath_ = name.data();
    mode_t mode = 0;
    if (existed) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
  }

  bool fillReadBuffer() {
    readBuffer_.resize(kBufferSize);
    const ssize_t got = ::pread(fd_, readBuffer_.data(), kBufferSize, static_cast<off_t>(position_));
    if (got < 0) fail(errno, path_, where_);
    readBuffer_.resize(static_cast<size_t>(got));
    readPos_ = 0;
    return got > 0;
  }

  void dropReadBuffer() {
    readBuffer_.clear();
    readPos_ = 0;
  }

  void flushWrites() {
    size_t done = 0;
    while (done < writeBuffer_.size()) {
      const ssize_t put = ::pwrite(fd_, writeBuffer_.data() + done, writeBuffer_.size() - done,
                                   static_cast<off_t>(position_));
      if (put < 0) {
        if (errno == EINTR) continue;
        writeBuffer_.clear();
        writeFailed_ = true;
        fail(errno, path_, where_);
      }
      done += static_cast<size_t>(put);
      position_ += static_cast<uint64_t>(put);
    }
    writeBuffer_.clear();
  }

  fs::path path_;
  fs::path target_;
  std::string tempPath_;
  std::string where_;
  Access access_;
  int fd_ = -1;
  uint64_t position_ = 0;
  std::vector<unsigned char> readBuffer_;
  size_t readPos_ = 0;
  std::string writeBuffer_;
  bool writeFailed_ = false;
};

Files::Files(fs::path workingDirectory) : root_(std::move(workingDirectory)) {}

Files::~Files() {
  for (auto& slot : open_) {
    // An atomic output that was never closed is unfinished: its temporary is dropped and the
    // old file stays.
    if (!slot || slot->isAtomic()) continue;
    try {
      slot->close();
    } catch (const DeviceError&) {
      // Closing on the way out must not throw; the temporary of an atomic save is removed.
    }
    slot.reset();
  }
}

fs::path Files::resolve(const std::string& name) const {
  const fs::path path(name);
  return path.is_absolute() ? path : root_ / path;
}

fs::path Files::pathForReading(const std::string& name) const {
  const fs::path exact = resolve(name);
  if (pathExists(exact)) return exact;
  return caseInsensitiveMatch(exact).value_or(exact);
}

fs::path Files::pathForWriting(const std::string& name) const { return pathForReading(name); }

void Files::open(const std::string& name, int number, Access access) {
  const std::string where = describe("open", name, number);
  if (number < 1 || number > 2) throw DeviceError("Bad file number", where);
  if (open_[static_cast<size_t>(number - 1)]) throw DeviceError("File already open", where);
  if (name.empty()) throw DeviceError(kBadFileName, where);
  const bool reading = access == Access::Input || access == Access::ReadOnlyBytes;
  auto file = std::make_unique<OpenFile>(reading ? pathForReading(name) : pathForWriting(name), where, access);
  file->open();
  open_[static_cast<size_t>(number - 1)] = std::move(file);
}

OpenFile& Files::file(int number, const char* operation) {
  if (number < 1 || number > 2 || !open_[static_cast<size_t>(number - 1)]) {
    throw DeviceError("Bad file number", std::string(operation) + " #" + std::to_string(number));
  }
  return *open_[static_cast<size_t>(number - 1)];
}

void Files::close(int number) {
  if (number < 1 || number > 2) return;
  auto& slot = open_[static_cast<size_t>(number - 1)];
  if (!slot) return;
  std::unique_ptr<OpenFile> closing = std::move(slot);
  closing->close();
}

void Files::closeAll() {
  std::optional<DeviceError> first;
  for (int n = 1; n <= 2; ++n) {
    try {
      close(n);
    } catch (const DeviceError& error) {
      if (!first) first = error;
    }
  }
  if (first) throw *first;
}

bool Files::isOpen(int number) const {
  return number >= 1 && number <= 2 && open_[static_cast<size_t>(number - 1)] != nullptr;
}

unsigned char Files::getByte(int number) { return file(number, "get").getByte(); }

void Files::putByte(int number, unsigned char byte) {
  const char ch = static_cast<char>(byte);
  file(number, "put").write(std::string_view(&ch, 1));
}

bool Files::atEnd(int number) { return file(number, "end of").atEnd(); }

void Files::write(int number, std::string_view text) { file(number, "write").write(text); }

void Files::deleteFile(const std::string& name) {
  const fs::path path = pathForReading(name);
  if (::unlink(path.c_str()) != 0) fail(errno, path, "delete \"" + name + "\"");
}

bool Files::sameFile(const std::string& first, const std::string& second) const {
  struct stat a {}, b {};
  if (::stat(pathForReading(first).c_str(), &a) != 0) return false;
  if (::stat(pathForReading(second).c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace console
