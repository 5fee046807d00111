#include "console/printer_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/device_error.h"
#include "console/file_paths.h"
#include "console/open_file.h"

namespace console {

PrinterSpool::PrinterSpool(const std::filesystem::path& workingDirectory)
    : directory_(workingDirectory), path_(workingDirectory / kPrinterSpoolName) {}

PrinterSpool::~PrinterSpool() { close(); }

void PrinterSpool::open() {
  if (fd_ >= 0 && nameLeadsToOpenFile()) return;
  close();
  path_ = caseMatchedPath(directory_, kPrinterSpoolName);  // lpt1.prn is the same spool
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(errno);
  struct stat info = {};
  // A new spool starts at its first column, whatever the one the user deleted had.
  if (::fstat(fd_, &info) == 0 && info.st_size == 0) column_ = 0;
}

void PrinterSpool::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PrinterSpool::isSpool(const std::filesystem::path& path) const {
  struct stat spool = {}, other = {};
  return fd_ >= 0 && ::fstat(fd_, &spool) == 0 && ::stat(path.c_str(), &other) == 0 &&
         spool.st_dev == other.st_dev && spool.st_ino == other.st_ino;
}

bool PrinterSpool::nameLeadsToOpenFile() const {
  return isSpool(caseMatchedPath(directory_, kPrinterSpoolName));
}

void PrinterSpool::fail(int error) const {
  // The spool stands in for the printer; its name is the one the user can look for.
  failWithErrno(error, path_, "print to " + std::string(kPrinterSpoolName),
                std::string("while printing to ") + kPrinterSpoolName);
}

void PrinterSpool::writeOut(const std::string& bytes) {
  open();  // again when the user has deleted or replaced the spool since the last print
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(put);
  }
}

void PrinterSpool::print(std::string_view text, Ending ending) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  for (char ch : text) {
    if (column_ == kColumns) {
      bytes += "\r\n";
      column_ = 0;
    }
    bytes += ch;
    ++column_;
  }
  if (ending == Ending::NewLine) {
    bytes += "\r\n";
    column_ = 0;
  }
  if (!bytes.empty()) writeOut(bytes);
}

}  // namespace console
