#include "console/directory_listing.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "console/file_paths.h"
#include "console/screen_grid.h"

namespace fs = std::filesystem;

namespace console {

namespace {
constexpr size_t kCellWidth = 18;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool globMatch(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      for (size_t k = n; k <= name.size(); ++k) {
        if (globMatch(pattern, p + 1, name, k)) return true;
      }
      return false;
    }
    if (n == name.size()) return false;
    if (pattern[p] != '?' && upper(pattern[p]) != upper(name[n])) return false;
    ++p;
    ++n;
  }
  return n == name.size();
}
}  // namespace

std::string directoryCell(const DirectoryEntry& entry) {
  const std::string marker = entry.isDirectory ? "<DIR> " : "      ";
  const size_t dot = entry.name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? entry.name.substr(0, dot) : entry.name;
  const std::string extension = hasExtension ? entry.name.substr(dot + 1) : "";
  if (stem.size() <= 8 && extension.size() <= 3 && stem.find('.') == std::string::npos && !stem.empty()) {
    std::string cell = stem + std::string(8 - stem.size(), ' ') + "." + extension;
    cell += std::string(12 - cell.size(), ' ');
    return cell + marker;
  }
  std::string cell = entry.name + " " + marker;
  const size_t cells = (cell.size() + kCellWidth - 1) / kCellWidth;
  cell.resize(cells * kCellWidth, ' ');
  return cell;
}

std::vector<std::string> directoryLines(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> lines;
  std::string line;
  for (const auto& entry : entries) {
    const std::string cell = directoryCell(entry);
    if (!line.empty() && line.size() + cell.size() > static_cast<size_t>(kColumns)) {
      lines.push_back(line);
      line.clear();
    }
    line += cell;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<DirectoryEntry> readDirectory(const fs::path& directory, const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!pattern.empty() && !globMatch(pattern, 0, name, 0)) continue;
    if (isUnfinishedSaveName(name)) continue;  // a save's own business, never the user's
    std::error_code typeError;
    entries.push_back(DirectoryEntry{name, it->is_directory(typeError)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

uint64_t freeBytes(const fs::path& directory) {
  struct statvfs info = {};
  if (::statvfs(directory.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace console
