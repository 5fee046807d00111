#pragma once
// The platform's command-line conventions on top of the full-screen programs: --help and
// --version answer on stdout without touching the terminal, anything unknown is refused with one
// line on stderr, and no arguments at all starts the program as always.

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace console {

// What --help and --version say about a program.
struct ProgramIdentity {
  std::string name;                // the command, e.g. "ditdah1"
  std::string summary;             // one line: what the program is
  std::vector<std::string> about;  // a few lines under the summary in --help
  std::string screenVersion;       // the version the screens show
  std::string screenDate;          // the release date the screens give
  std::string screenVersionOf;     // what that version is the version of
};

// An option that does work of its own instead of starting the full-screen program; it is
// given the arguments after its name and returns the exit status.
struct CommandOption {
  std::string name;       // "--something"
  std::string arguments;  // its synopsis after the name, "" when it takes none
  std::string help;       // for --help: one line, or several separated by '\n'
  std::function<int(std::span<const std::string> arguments, std::ostream& out, std::ostream& err)> run;
};

inline constexpr int kUsageError = 2;

// The release of ditdah these programs belong to.
std::string releaseVersion();

// Handles the command line (without the program name): nothing when the program is to start
// as usual, else the exit status to end with at once.
std::optional<int> handleCommandLine(std::span<const std::string> arguments, const ProgramIdentity& program,
                                     std::span<const CommandOption> options, std::ostream& out,
                                     std::ostream& err);

// The same for main's argc and argv, on stdout and stderr.
std::optional<int> handleCommandLine(int argc, char** argv, const ProgramIdentity& program,
                                     std::span<const CommandOption> options = {});

}  // namespace console
