/*
 * Keeps up to two open files in the slots of open_, addressed by callers as #1 and #2, and turns a
 * typed name into a path under root_ through caseMatchedPath. A slot is filled by open once the
 * OpenFile has opened, and emptied by close. Reads and writes in between go through file, which
 * checks the number and throws DeviceError for an empty slot. The destructor closes what is still
 * open, except an atomic save, which it leaves unclosed.
 */
#include "console/files.h"

#include <sys/stat.h>

#include <optional>

#include "console/device_error.h"
#include "console/file_paths.h"
#include "console/open_file.h"

namespace fs = std::filesystem;

namespace console {

namespace {

std::string describe(const std::string& operation, const std::string& name, int number) {
  return operation + " \"" + name + "\" as #" + std::to_string(number);
}

// "while writing the output text file SUB": the name as the user typed it.
std::string detailOf(Access access, std::string_view role, const std::string& name) {
  const bool reading = access == Access::Input || access == Access::ReadOnlyBytes;
  const char* doing = reading ? "reading" : access == Access::AtomicOutput ? "saving" : "writing";
  return std::string("while ") + doing + " " + (role.empty() ? "" : std::string(role) + " ") + name;
}

}  // namespace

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
    // An atomic slot was skipped above; its OpenFile is destroyed with open_ itself, after this
    // body has run.
    slot.reset();
  }
}

fs::path Files::pathOf(const std::string& name) const { return caseMatchedPath(root_, name); }

void Files::open(const std::string& name, int number, Access access, std::string_view role) {
  const std::string where = describe("open", name, number);
  const std::string detail = detailOf(access, role, name);
  if (number < 1 || number > 2) throw DeviceError("Bad file number", where, detail);
  if (open_[static_cast<size_t>(number - 1)]) throw DeviceError("File already open", where, detail);
  if (name.empty()) throw DeviceError(kBadFileName, where, detail);
  auto file = std::make_unique<OpenFile>(pathOf(name), where, detail, access);
  // Opened before it is stored: if this throws, the slot stays empty and the number can be used
  // again.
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
  // The slot is emptied first, so when closing throws, the number is already free and a second
  // close does nothing.
  std::unique_ptr<OpenFile> closing = std::move(slot);
  closing->close();
}

void Files::closeAll() {
  std::optional<DeviceError> first;
  for (int n = 1; n <= 2; ++n) {
    try {
      close(n);
    } catch (const DeviceError& error) {
      // A failure on #1 does not keep #2 from being closed; if both fail, the error of #1 is the
      // one thrown.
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
  // The length is passed explicitly, so a zero byte is written like any other instead of ending
  // the text.
  file(number, "put").write(std::string_view(&ch, 1));
}

bool Files::atEnd(int number) { return file(number, "end of").atEnd(); }

void Files::write(int number, std::string_view text) { file(number, "write").write(text); }

void Files::flush(int number) { file(number, "flush").flushWrites(); }

bool Files::sameFile(const std::string& first, const std::string& second) const {
  struct stat a = {}, b = {};
  // A name without an existing file gives false, even when both names are the same.
  if (::stat(pathOf(first).c_str(), &a) != 0) return false;
  if (::stat(pathOf(second).c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace console
