/*
 * Checks files named on the command line and returns the problem as text, empty when there is
 * none. The reader opens the file first and examines the open descriptor, then reads in blocks
 * under a size limit. The output check only looks: it creates and opens nothing, so its answer
 * holds for that moment.
 */
#include "practice/option_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "console/device_error.h"
#include "console/file_paths.h"
#include "console/unique_fd.h"

namespace fs = std::filesystem;

namespace practice {

namespace {

// ENOENT for a file whose folder is missing too says so.
std::string missingMessage(int error, const fs::path& path) {
  // The error_code overload keeps a failing folder check from throwing; it just counts as no
  // folder.
  std::error_code ec;
  if (error == ENOENT && path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) {
    return "Path not found";
  }
  return console::errnoMessage(error);
}

std::string tooLarge(std::size_t longest) {
  return "too large for a text (more than " + std::to_string(longest / (std::size_t{1024} * 1024)) + " MiB)";
}

}  // namespace

// `text` is the whole file only when the result is empty: an early refusal leaves it untouched, a
// read error may leave part of it.
std::string readWholeTextFile(const std::string& name, std::size_t longest, std::string& text) {
  // Without blocking, so that a FIFO without a writer cannot hold the open up.
  const console::UniqueFd file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return missingMessage(errno, name);
  struct stat info = {};
  if (::fstat(file.get(), &info) != 0) return console::errnoMessage(errno);
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return console::kBadFileName;
  // Refuses an oversized regular file before reading any of it.
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > longest) return tooLarge(longest);
  ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return console::errnoMessage(errno);
    if (got == 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
    // Devices have no size to test beforehand and a file may grow while being read, so the limit
    // is checked again after each block.
    if (text.size() > longest) {
      text.clear();
      return tooLarge(longest);
    }
  }
}

std::string outputFileProblem(const std::string& name) {
  int error = 0;
  const fs::path target = console::followLinks(name, error);
  if (error != 0) return console::errnoMessage(error);
  struct stat info = {};
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return console::errnoMessage(EISDIR);
    if (!S_ISREG(info.st_mode)) return console::kBadFileName;
    if (::access(target.c_str(), W_OK) != 0) return console::errnoMessage(errno);
    return {};
  }
  // Only a missing target goes on to the folder check; other stat failures are reported as they
  // are.
  if (errno != ENOENT) return console::errnoMessage(errno);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return "Path not found";
  // Making a new file takes both write and search permission on its folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return console::errnoMessage(errno);
  return {};
}

}  // namespace practice
