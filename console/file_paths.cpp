#include "console/file_paths.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace console {

namespace {

constexpr const char* kUnfinishedSavePrefix = ".ditdah-save-";
constexpr int kMostSymlinks = 40;  // as the kernel allows in one path

char asciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// A hidden file's owner is alive while its process id answers, ours included. A name without
// one (an older version's) is dead once it is older than any save takes.
bool leftByLiveProcess(const std::string& tail, const struct stat& info) {
  constexpr long kOldestLiveSave = 3600;  // seconds
  const size_t dash = tail.find('-');
  char* end = nullptr;
  const long pid = dash == std::string::npos ? 0 : std::strtol(tail.c_str(), &end, 10);
  if (pid <= 0 || end != tail.c_str() + dash) return std::time(nullptr) - info.st_mtime < kOldestLiveSave;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool entryExists(const fs::path& path) {
  struct stat info = {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entries of `folder` other than `wanted` that differ from it only in case, in byte order,
// so the choice never depends on the order the directory happens to list them in.
std::vector<std::string> caseTwins(const fs::path& folder, const std::string& wanted) {
  std::vector<std::string> twins;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name != wanted && equalsIgnoringCase(name, wanted)) twins.push_back(std::move(name));
  }
  std::sort(twins.begin(), twins.end());
  return twins;
}

// Depth first through the case twins of each component, in the order tried. The first whole
// path that exists wins; on the way, the first path whose folders all exist is kept for
// creating a file, and the first path tried for a name that leads nowhere.
class TwinSearch {
 public:
  explicit TwinSearch(std::vector<std::string> parts) : parts_(std::move(parts)) {}

  fs::path from(const fs::path& start) {
    if (auto found = find(start, 0)) return *found;
    if (creatable_) return *creatable_;
    return firstTried_ ? *firstTried_ : start;
  }

 private:
  std::optional<fs::path> find(const fs::path& path, size_t index) {
    if (index == parts_.size()) {
      if (!firstTried_) firstTried_ = path;
      return entryExists(path) ? std::optional<fs::path>(path) : std::nullopt;
    }
    const std::string& part = parts_[index];
    if (part.empty() || part == "." || part == "..") return find(path / part, index + 1);
    // The exact name first; its twins are looked for only when it leads nowhere.
    const bool exact = entryExists(path / part);
    if (exact) {
      if (auto found = find(path / part, index + 1)) return found;
    }
    std::vector<std::string> twins;
    if (looksLeft_ > 0) {
      --looksLeft_;
      twins = caseTwins(path, part);
    }
    if (!exact && twins.empty()) {
      // Not there in any case: the rest as given, which only a file to create can use.
      fs::path typed = path;
      for (size_t i = index; i < parts_.size(); ++i) typed /= parts_[i];
      if (!firstTried_) firstTried_ = typed;
      if (index + 1 == parts_.size() && !creatable_) creatable_ = typed;
      return std::nullopt;
    }
    for (const std::string& name : twins) {
      if (auto found = find(path / name, index + 1)) return found;
    }
    return std::nullopt;
  }

  std::vector<std::string> parts_;
  std::optional<fs::path> creatable_;
  std::optional<fs::path> firstTried_;
  int looksLeft_ = 4096;  // folder scans at most: a bound on folders full of twins
};

}  // namespace

fs::path caseMatchedPath(const fs::path& root, const std::string& name) {
  const fs::path typed(name);
  std::vector<std::string> parts;
  for (const fs::path& component : typed.relative_path()) parts.push_back(component.string());
  return TwinSearch(std::move(parts)).from(typed.is_absolute() ? typed.root_path() : root);
}

fs::path unfinishedSavePath(const fs::path& target) {
  // FNV-1a of the name, so two files saved at once have two hidden names; the process id, so
  // a later save can tell a dead save's leftover from a running one's.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char ch : target.filename().string()) {
    hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, "%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(hash));
  return target.parent_path() / (std::string(kUnfinishedSavePrefix) + tail);
}

bool isUnfinishedSaveName(const std::string& fileName) {
  return fileName.rfind(kUnfinishedSavePrefix, 0) == 0;
}

void removeDeadSaveLeftovers(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path entry = it->path();
    const std::string name = entry.filename().string();
    if (!isUnfinishedSaveName(name)) continue;
    struct stat info = {};
    if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!leftByLiveProcess(name.substr(std::string_view(kUnfinishedSavePrefix).size()), info)) {
      ::unlink(entry.c_str());
    }
  }
}

fs::path followLinks(fs::path path, int& error) {
  for (int hops = 0; hops < kMostSymlinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  error = ELOOP;
  return path;
}

}  // namespace console
