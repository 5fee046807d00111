/*
 * Turns a folder into the text of the directory view. readDirectory filters and sorts the entries,
 * directoryCell lays each one out in a multiple of kCellWidth, and directoryLines packs the cells
 * into screen lines. Widths are counted in NameCells, one per screen character, so names must pass
 * through nameCells before they are measured. Folder errors are not reported: they shorten the
 * list or give 0 free bytes.
 */
#include "console/directory_listing.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "console/file_paths.h"
#include "console/screen_grid.h"

namespace fs = std::filesystem;

namespace console {

namespace {
// 12 characters of name and 6 of marker.
constexpr size_t kCellWidth = 18;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// A '*' tries every length for itself, from nothing to the rest of the name, and recurses for what
// follows. For "*.txt" and "A.TXT" it fails with none, then succeeds with "A". The whole name must
// be used up, so "*.*" needs a point in it.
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

ShownText directoryCell(const DirectoryEntry& entry) {
  const std::string marker = entry.isDirectory ? "<DIR> " : "      ";
  const ShownText name = nameCells(entry.name);
  const auto isPoint = [](const NameCell& cell) { return cell.byte == '.' && cell.glyph == 0; };
  const auto dot = std::find_if(name.rbegin(), name.rend(), isPoint);
  // base() lies one past the point found from the end, hence the -1. A leading point starts no
  // extension: ".profile" is all stem.
  const bool hasExtension = dot != name.rend() && dot.base() - 1 != name.begin();
  const auto stemEnd = hasExtension ? dot.base() - 1 : name.end();
  const ShownText stem(name.begin(), stemEnd);
  const ShownText extension(hasExtension ? dot.base() : name.end(), name.end());
  const auto pad = [](ShownText& text, size_t width) {
    if (text.size() < width) text.resize(width, NameCell{});
  };
  const auto append = [](ShownText& text, std::string_view plain) {
    for (const char ch : plain) text.push_back({static_cast<unsigned char>(ch), 0});
  };
  ShownText cell;
  // "README.TXT" becomes "README  .TXT" plus the marker, 18 in all. A stem with a point of its
  // own, as in "a.b.c", takes the long form, since its columns would mislead.
  if (stem.size() <= 8 && extension.size() <= 3 && std::none_of(stem.begin(), stem.end(), isPoint) &&
      !stem.empty()) {
    cell = stem;
    pad(cell, 8);
    append(cell, ".");
    cell.insert(cell.end(), extension.begin(), extension.end());
    pad(cell, 12);
    append(cell, marker);
    return cell;
  }
  cell = name;
  append(cell, " " + marker);
  // Rounds up to whole cells so that the next entry stays aligned: 17 characters of name and 7 of
  // blank and marker make 24, padded to 36.
  pad(cell, (cell.size() + kCellWidth - 1) / kCellWidth * kCellWidth);
  return cell;
}

std::vector<ShownText> directoryLines(const std::vector<DirectoryEntry>& entries) {
  std::vector<ShownText> lines;
  ShownText line;
  for (const auto& entry : entries) {
    const ShownText cell = directoryCell(entry);
    // Four 18-character cells fill 72 columns and a fifth would need 90. The empty test keeps an
    // overlong cell from putting a blank line before itself.
    if (!line.empty() && line.size() + cell.size() > static_cast<size_t>(kColumns)) {
      lines.push_back(line);
      line.clear();
    }
    line.insert(line.end(), cell.begin(), cell.end());
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string shownBytes(const ShownText& text) {
  std::string bytes;
  for (const NameCell& cell : text) bytes += static_cast<char>(cell.byte);
  return bytes;
}

std::vector<DirectoryEntry> readDirectory(const fs::path& directory, const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  // The error_code forms do not throw on file system errors: an unreadable folder gives an empty
  // list, and a failure midway keeps what was read.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!pattern.empty() && !globMatch(pattern, 0, name, 0)) continue;
    if (isUnfinishedSaveName(name)) continue;  // a save's own business, never the user's
    std::error_code typeError;
    // An entry whose type cannot be found is listed as a file; a link to a folder counts as a
    // folder.
    entries.push_back(DirectoryEntry{name, it->is_directory(typeError)});
  }
  // Plain byte order, so "Z" comes before "a".
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

uint64_t freeBytes(const fs::path& directory) {
  struct statvfs info = {};
  if (::statvfs(directory.c_str(), &info) != 0) return 0;
  // Widened before multiplying, so the product cannot overflow where the fields are 32 bits.
  // f_bavail leaves out blocks reserved for the superuser.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace console
