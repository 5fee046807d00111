#pragma once
// One open file of Files: buffered byte access at a position, and the careful save of a
// setup file (see Access::AtomicOutput).

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "console/work_file.h"

namespace console {

// The user's text for an errno value, with the special case of a missing folder.
[[noreturn]] void failWithErrno(int error, const std::filesystem::path& path, const std::string& where,
                                const std::string& detail);

class OpenFile {
 public:
  OpenFile(std::filesystem::path path, std::string where, std::string detail, Access access);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  void open();
  unsigned char getByte();
  bool atEnd();
  void write(std::string_view text);
  void flushWrites();
  bool isAtomic() const { return access_ == Access::AtomicOutput; }
  // Flushes and closes; a save puts the finished file in place of the old one.
  void close();

 private:
  [[noreturn]] void fail(int error, const std::filesystem::path& path) const;
  [[noreturn]] void fail(const std::string& message) const;
  void openFd(int flags);
  void openExisting(int flags);
  void createEmpty();
  void requireRegular();
  void openSave();
  bool openInPlace();
  void keepOwner(const struct stat& old);
  void finishSave();
  int closeFd();  // 0, or the errno of close
  bool fillReadBuffer();
  void dropReadBuffer();

  std::filesystem::path path_;
  std::filesystem::path target_;  // a save: the file it replaces, symlinks followed
  WorkFile work_;                 // a save: the file written unseen beside the target
  bool viaWorkFile_ = false;      // fd_ is work_'s
  bool inPlace_ = false;          // a save: written over the old file's own bytes
  bool targetExisted_ = false;
  std::string where_;
  std::string detail_;
  Access access_;
  int fd_ = -1;
  uint64_t position_ = 0;
  std::vector<unsigned char> readBuffer_;
  size_t readPos_ = 0;
  std::string writeBuffer_;
  bool writeFailed_ = false;
};

}  // namespace console
