#pragma once
// The working directory as the directory view shows it: the path line, the entries in cells
// of 18 characters side by side, and the free space.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/glyphs.h"

namespace console {

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

// What the view shows, one screen cell a character (see nameCells).
using ShownText = std::vector<NameCell>;

// One cell: the name padded to 8, a point and the extension padded to 4 in all, then "<DIR> "
// or six blanks. A name that does not fit 8.3 keeps all its characters and takes as many
// 18-character cells as it needs. Lengths count characters, not bytes.
ShownText directoryCell(const DirectoryEntry& entry);
// The cells joined into lines of at most 80 characters.
std::vector<ShownText> directoryLines(const std::vector<DirectoryEntry>& entries);
// The bytes the screen holds for shown text ("?" for a character drawn by its glyph).
std::string shownBytes(const ShownText& text);
// Entries matching `pattern` (empty: all; otherwise * and ? without regard to case), sorted by name.
std::vector<DirectoryEntry> readDirectory(const std::filesystem::path& directory, const std::string& pattern);
uint64_t freeBytes(const std::filesystem::path& directory);

}  // namespace console
