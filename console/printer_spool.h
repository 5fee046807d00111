#pragma once
// The printer: a spool file, LPT1.PRN in the working directory, appended to. Finished lines
// end with CR LF; a line is folded after 80 characters. Each call is written through at once,
// so nothing printed is lost if the program is stopped. The spool is open only for one
// printout (a practice run): the user prints and deletes LPT1.PRN between runs, and the next
// printout makes a new one.

#include <filesystem>
#include <string_view>

#include "console/screen_grid.h"

namespace console {

inline constexpr const char* kPrinterSpoolName = "LPT1.PRN";

class PrinterSpool {
 public:
  explicit PrinterSpool(const std::filesystem::path& workingDirectory);
  ~PrinterSpool();
  PrinterSpool(const PrinterSpool&) = delete;
  PrinterSpool& operator=(const PrinterSpool&) = delete;

  // Opens the spool (creating it) for a printout; print opens it too when it is not open.
  void open();
  // Ends the printout: the next one opens the spool by its name again.
  void close();
  // True when `path` leads to the open spool (same device and inode, whatever the name).
  bool isSpool(const std::filesystem::path& path) const;
  void print(std::string_view text, Ending ending = Ending::None);
  std::filesystem::path path() const { return path_; }

 private:
  void writeOut(const std::string& bytes);
  bool nameLeadsToOpenFile() const;
  [[noreturn]] void fail(int error) const;

  std::filesystem::path directory_;
  std::filesystem::path path_;
  int fd_ = -1;
  int column_ = 0;  // characters already on the current line
};

}  // namespace console
