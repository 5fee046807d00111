#pragma once
// How a typed name (stored in upper case) finds its file on a case-sensitive disk, and the
// hidden name a save uses where the file system has no unnamed temporary files.

#include <filesystem>
#include <string>

namespace console {

// Every component of `name` (relative to `root` unless absolute, folders included): the exact
// name when it exists, else the entries of its folder that differ only in case, in byte order.
// Where a component has several, each is tried: the first whole path that exists is taken,
// else the first whose folders exist (to create the file in), else the first tried. Reading
// and creating use the same path, so a file is created in the folders that exist and never
// beside an upper-case twin of one.
std::filesystem::path caseMatchedPath(const std::filesystem::path& root, const std::string& name);

// The file a write to `path` lands in: symlinks are followed to their target, which a dangling
// one names too. A loop of links sets `error` to ELOOP.
std::filesystem::path followLinks(std::filesystem::path path, int& error);

// The hidden name beside `target` that this process's save of it uses while it writes; short,
// so that a target of the file system's longest name still has one.
std::filesystem::path unfinishedSavePath(const std::filesystem::path& target);
// True for the file names unfinishedSavePath makes, which the directory view never lists.
bool isUnfinishedSaveName(const std::string& fileName);
// Removes the hidden files in `folder` that saves of processes now gone left behind, of any
// name; those of running processes stay.
void removeDeadSaveLeftovers(const std::filesystem::path& folder);

}  // namespace console
