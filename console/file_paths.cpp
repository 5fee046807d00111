#include "console/file_paths.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace fs = std::filesystem;

namespace console {

namespace {

constexpr const char* kUnfinishedSavePrefix = ".ditdah-save-";

char asciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

bool entryExists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` that differs from `wanted` only in case; of several the first in byte
// order, so the choice never depends on the order the directory happens to list them in.
std::optional<std::string> caseTwin(const fs::path& folder, const std::string& wanted) {
  std::optional<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (equalsIgnoringCase(name, wanted) && (!found || name < *found)) found = std::move(name);
  }
  return found;
}

}  // namespace

fs::path caseMatchedPath(const fs::path& root, const std::string& name) {
  const fs::path typed(name);
  fs::path path = typed.is_absolute() ? typed.root_path() : root;
  for (const fs::path& component : typed.relative_path()) {
    const std::string part = component.string();
    if (part.empty() || part == "." || part == "..") {
      path /= component;
      continue;
    }
    const fs::path exact = path / component;
    if (!entryExists(exact)) {
      // Not there as typed: a name that differs only in case, else the name as typed.
      if (auto twin = caseTwin(path.empty() ? fs::path(".") : path, part)) {
        path /= *twin;
        continue;
      }
    }
    path = exact;
  }
  return path;
}

fs::path unfinishedSavePath(const fs::path& target) {
  // FNV-1a: the same name always gives the same hidden name, so the next save finds it.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char ch : target.filename().string()) {
    hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return target.parent_path() / (std::string(kUnfinishedSavePrefix) + digits);
}

bool isUnfinishedSaveName(const std::string& fileName) {
  return fileName.rfind(kUnfinishedSavePrefix, 0) == 0;
}

}  // namespace console
