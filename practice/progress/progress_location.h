#pragma once
// Where ditdah keeps the answers: DITDAH_PROGRESS=off keeps none, DITDAH_PROGRESS=PATH names
// the file, else $XDG_DATA_HOME/ditdah/progress.sqlite (~/.local/share/ditdah/ without it). A
// relative XDG_DATA_HOME or HOME is ignored; with no absolute home at all, none are kept.

#include <filesystem>
#include <optional>
#include <string>

namespace practice::progress {

// The arguments are the environment's values (null when unset); nothing when none are kept.
std::optional<std::filesystem::path> progressFile(const char* setting, const char* xdgDataHome,
                                                  const char* home);

// The same from the environment (the home folder from the password file when HOME is unset or
// relative).
std::optional<std::filesystem::path> progressFileFromEnvironment();

// Why none are kept when progressFileFromEnvironment() gives nothing: "DITDAH_PROGRESS is
// \"off\"", or that there is no home folder to keep them in.
std::string whyNoneAreKept();

}  // namespace practice::progress
