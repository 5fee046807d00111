/*
 * Decides which file, if any, keeps the answers. progressFile works only from the three values
 * passed to it, while progressFileFromEnvironment gathers them from the process and the password
 * entry and hands them on. "off" wins over everything, another non-empty setting is taken as it
 * stands, even a relative path, and the data and home folders count only after that.
 */
#include "practice/progress/progress_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace practice::progress {

std::optional<std::filesystem::path> progressFile(const char* setting, const char* xdgDataHome,
                                                  const char* home) {
  // An unset setting and an empty one are treated alike: both fall through to the default folders.
  const std::string_view chosen = setting != nullptr ? setting : "";
  if (chosen == "off") return std::nullopt;
  if (!chosen.empty()) return std::filesystem::path(chosen);
  // The base directory convention ignores a relative XDG_DATA_HOME, and a relative home is no
  // home: the file would land wherever the program was started.
  std::filesystem::path data;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else if (home != nullptr && home[0] == '/') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data / "ditdah" / "progress.sqlite";
}

std::string whyNoneAreKept() {
  const char* setting = std::getenv("DITDAH_PROGRESS");
  if (setting != nullptr && std::string_view(setting) == "off") return "DITDAH_PROGRESS is \"off\"";
  return "no home folder to keep them in: HOME and XDG_DATA_HOME are not absolute";
}

std::optional<std::filesystem::path> progressFileFromEnvironment() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return progressFile(std::getenv("DITDAH_PROGRESS"), std::getenv("XDG_DATA_HOME"), home);
}

}  // namespace practice::progress
