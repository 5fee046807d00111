#pragma once
// The progress file as the program keeps it on its own: its folders made 0700 and the file
// 0600 whatever the umask, and a file that is there used only when it is a regular file of the
// user's own, looked at without following a link and without blocking (a FIFO planted there
// would hang the open). The causes of failures in words a user can act on.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "practice/progress/sqlite_database.h"

namespace practice::progress {

// A file or folder the store cannot use, with the cause ("... is not a regular file").
class StoreFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Makes the file (and its folders) when it is missing and `create`; false when it is missing
// and not made. Throws StoreFileError for a file that is not the user's regular file, or one
// that cannot be made.
bool prepareStoreFile(const std::filesystem::path& file, bool create);

// What went wrong with `file`, in words that name the cause: a read-only folder or file, a full
// disk, a lock held by another program, a damaged file, else SQLite's own words.
std::string failureCause(const SqliteError& error, const std::filesystem::path& file);

}  // namespace practice::progress
