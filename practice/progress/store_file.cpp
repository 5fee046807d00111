/*
 * Prepares the store's file before SQLite opens it, and words the failures that come later.
 * prepareStoreFile creates a missing file with its folders, or opens the existing one briefly to
 * check its type and owner; it keeps no descriptor, only an answer or a StoreFileError.
 * failureCause goes from the most specific cause to SQLite's own message.
 */
#include "practice/progress/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace practice::progress {

namespace {

std::string systemWords(int error) { return std::strerror(error); }

// Whole in the program's data, where a tool that reads its words finds them whole.
constexpr const char* kLocked = "another program holds a lock on it";
constexpr const char* kOtherUser = " belongs to another user";

// Makes the missing folders above `file`, each 0700 whatever the umask; folders already there
// are left as they are.
void makeFolders(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> missing;
  // Climbs from the innermost folder to the first one that exists, so `missing` holds the deepest
  // first and is made in reverse: for a/b/c/file with only a there, it holds a/b/c, a/b, and a/b
  // is made first.
  for (std::filesystem::path folder = file.parent_path(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    struct stat status = {};
    if (lstat(folder.c_str(), &status) == 0) break;
    missing.push_back(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST means another process made the folder since the lstat, which serves as well.
    if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      throw StoreFileError("cannot make the folder " + it->string() + ": " + systemWords(errno));
    }
    // The umask can take bits from mkdir's mode, but not from chmod's.
    if (chmod(it->c_str(), 0700) != 0) {
      throw StoreFileError("cannot make the folder " + it->string() + " private: " + systemWords(errno));
    }
  }
}

bool folderWritable(const std::filesystem::path& file) {
  // A bare file name has no parent path; its folder is the current one.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  return access(folder.c_str(), W_OK) == 0;
}

}  // namespace

bool prepareStoreFile(const std::filesystem::path& file, bool create) {
  const std::string name = file.string();
  struct stat status = {};
  if (lstat(name.c_str(), &status) != 0) {
    if (errno != ENOENT) throw StoreFileError(name + ": " + systemWords(errno));
    if (!create) return false;
    makeFolders(file);
    // O_EXCL lets this open succeed only if it creates the file itself, so the fchmod below never
    // touches a file that was already there.
    const int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const bool privateMode = fchmod(fd, 0600) == 0;
      // Saved first, as close may overwrite errno.
      const int error = errno;
      close(fd);
      if (!privateMode) throw StoreFileError("cannot make " + name + " private: " + systemWords(error));
      return true;
    }
    if (errno != EEXIST) {
      if (errno == EACCES && !folderWritable(file)) {
        throw StoreFileError("cannot make " + name + ": its folder is read-only");
      }
      throw StoreFileError("cannot make " + name + ": " + systemWords(errno));
    }
    // Another program made it a moment ago: look at it as at any file that is there.
  }
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) throw StoreFileError(name + " is a symbolic link, not the store itself");
    throw StoreFileError(name + ": " + systemWords(errno));
  }
  // The checks use the opened descriptor, not the name, which could point to another file by now.
  // The lstat above only settles whether something is there.
  const bool got = fstat(fd, &status) == 0;
  const int error = errno;
  close(fd);
  if (!got) throw StoreFileError(name + ": " + systemWords(error));
  if (!S_ISREG(status.st_mode)) throw StoreFileError(name + " is not a regular file");
  if (status.st_uid != geteuid()) throw StoreFileError(name + kOtherUser);
  return true;
}

std::string failureCause(const SqliteError& error, const std::filesystem::path& file) {
  const int primary = error.code() & 0xff;
  if (error.damaged()) return "the file is damaged (" + std::string(error.what()) + ")";
  if (error.busy()) return kLocked;
  if (primary == SQLITE_FULL) return "the disk is full";
  if (primary == SQLITE_READONLY) {
    // The folder matters even when the file is writable: SQLite makes its journal or log beside
    // it.
    if (!folderWritable(file)) return "its folder is read-only";
    if (access(file.c_str(), W_OK) != 0) return "the file is read-only";
  }
  // These codes say little by themselves, so the errno behind them is preferred when there is one.
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY) &&
      error.systemError() != 0) {
    return systemWords(error.systemError());
  }
  return error.what();
}

}  // namespace practice::progress
