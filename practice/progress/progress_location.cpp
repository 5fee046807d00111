/*
 * Chooses the path of the progress file from a setting, a data folder and a home folder, or no
 * path when keeping is switched off. The environment version only gathers the three strings and
 * passes them on.
 */
#include "practice/progress/progress_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace practice::progress {

std::optional<std::filesystem::path> progressFile(const char* setting, const char* xdgDataHome,
                                                  const char* home) {
  const std::string_view chosen = setting != nullptr ? setting : "";
  // Just the exact word off switches keeping off; an unset and an empty setting both go on to the
  // data folder.
  if (chosen == "off") return std::nullopt;
  if (!chosen.empty()) return std::filesystem::path(chosen);
  // The base directory convention ignores a relative XDG_DATA_HOME.
  std::filesystem::path data;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else {
    data = std::filesystem::path(home != nullptr ? home : "") / ".local" / "share";
  }
  return data / "ditdah" / "progress.sqlite";
}

std::optional<std::filesystem::path> progressFileFromEnvironment() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return progressFile(std::getenv("DITDAH_PROGRESS"), std::getenv("XDG_DATA_HOME"), home);
}

}  // namespace practice::progress
