#pragma once
// The file a save or a render writes unseen in its target's folder and puts in the target's
// place only once it is complete. Where the file system allows it, the work file has no name
// at all (O_TMPFILE) until it is linked in, so a process killed at any moment leaves nothing;
// elsewhere it has a hidden name with the process id, which the next save in the folder
// removes once the process is gone.

#include <sys/types.h>

#include <filesystem>

namespace console {

class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile();  // closes the file and removes its hidden name, if it has one
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Clears the leftovers of dead saves in `target`'s folder, then opens the work file there
  // with `mode`. 0, or the errno of the failure.
  int open(const std::filesystem::path& target, mode_t mode);
  int fd() const { return fd_; }
  // The hidden name, empty while the file has none.
  const std::filesystem::path& hiddenPath() const { return hiddenPath_; }
  // Gives the finished file the name `target` (in place of the file it names when
  // `replacing`). The file stays open. 0, or the errno of the failure.
  int putInPlace(const std::filesystem::path& target, bool replacing);
  // Closes the file; its hidden name, if any, is removed. 0, or the errno of close.
  int close();

 private:
  bool openUnnamed(const std::filesystem::path& folder, mode_t mode);

  int fd_ = -1;
  bool unnamed_ = false;
  std::filesystem::path hiddenPath_;
};

}  // namespace console
