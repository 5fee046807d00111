#pragma once
// Files #1 and #2: at most two open at a time, named relative to the working directory or
// absolute, each component found whatever its case on disk.
// Failures throw DeviceError with the user's message.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace console {

class OpenFile;

enum class Access {
  AtomicOutput,   // a save: written unseen beside the target, put in its place on a successful close
  Input,          // an existing regular file, for reading
  ReadOnlyBytes,  // read at a position, never written; created empty when missing
  Replaced,       // byte access to a file emptied in place (created when missing)
};

class Files {
 public:
  explicit Files(std::filesystem::path workingDirectory);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // `role` names the kind of file in failure notices ("the output text file"); may be empty.
  void open(const std::string& name, int number, Access access, std::string_view role = {});
  void close(int number);  // closing a file that is not open does nothing
  void closeAll();
  bool isOpen(int number) const;

  // Byte-wise and sequential access at the file's current position.
  unsigned char getByte(int number);  // "Input past end of file" at the end
  void putByte(int number, unsigned char byte);
  bool atEnd(int number);
  void write(int number, std::string_view text);
  // Hands what was written so far to the system, so a crash or kill cannot lose it.
  void flush(int number);

  // True when both names open the same existing file (same device and inode).
  bool sameFile(const std::string& first, const std::string& second) const;
  // The path a name opens or creates, matched component by component (see caseMatchedPath).
  std::filesystem::path pathOf(const std::string& name) const;
  const std::filesystem::path& workingDirectory() const { return root_; }

 private:
  OpenFile& file(int number, const char* operation);

  std::filesystem::path root_;
  std::array<std::unique_ptr<OpenFile>, 2> open_;
};

}  // namespace console
