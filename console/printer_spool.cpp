#include "console/printer_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/device_error.h"
#include "console/file_paths.h"
#include "console/open_file.h"

namespace console {

PrinterSpool::PrinterSpool(const std::filesystem::path& workingDirectory)
    : directory_(workingDirectory), path_(workingDirectory / kPrinterSpoolName) {}

PrinterSpool::~PrinterSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void PrinterSpool::fail(int error) const {
  // The spool stands in for the printer; its name is the one the user can look for.
  failWithErrno(error, path_, "print to " + std::string(kPrinterSpoolName),
                std::string("while printing to ") + kPrinterSpoolName);
}

void PrinterSpool::writeOut(const std::string& bytes) {
  if (fd_ < 0) {
    path_ = caseMatchedPath(directory_, kPrinterSpoolName);  // lpt1.prn is the same spool
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(errno);
  }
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
