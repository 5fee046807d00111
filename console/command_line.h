#pragma once
// The platform's command-line conventions on top of the full-screen programs: --help and
// --version answer on stdout without touching the terminal, anything unknown is refused with one
// line on stderr, and no arguments at all starts the program as always.
//
// A program's options are a table: each row takes its value, in any order and as
// "--name VALUE" or "--name=VALUE" (a beginning that fits one name names it); the words
// that are not options, and what the options chose, then go to the program's action.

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
  std::vector<std::string> usage;  // forms beside the bare command, e.g. "--render OUTPUT [INPUT]"
};

// One option of a program's table.
struct CommandOption {
  std::string name;   // "--something"
  std::string value;  // its value's synopsis, e.g. "SNR"; "" when it takes none
  std::string help;   // for --help: one line, or several separated by '\n'
  // Takes the option's value ("" when it has none or it was left out); returns why the value
  // is refused, "" when it is taken.
  std::function<std::string(const std::string& value)> take;
  bool valueOptional = false;  // "--name [N]": a value only when it is a number or given with '='
};

// What a command line comes to, the one way every step of it answers: nothing when the
// full-screen program is to start, else the exit status to end with at once. Steps below
// that always end the process (a render, the report) return a plain exit status.
using CommandOutcome = std::optional<int>;

// What the program does once every option was taken: the other words in order.
using CommandAction = std::function<CommandOutcome(std::span<const std::string> operands, std::ostream& out,
                                                   std::ostream& err)>;

inline constexpr int kUsageError = 2;

// The release of ditdah these programs belong to.
std::string releaseVersion();

// One line on `err`, "NAME: WHAT; try 'NAME --help'"; returns kUsageError.
int refuseUsage(const ProgramIdentity& program, std::ostream& err, const std::string& what);

// Handles the command line (without the program name): nothing when the program is to start
// as usual, else the exit status to end with at once. Without an action, any word that is
// not an option is refused.
CommandOutcome handleCommandLine(std::span<const std::string> arguments, const ProgramIdentity& program,
                                 std::span<const CommandOption> options, const CommandAction& action,
                                 std::ostream& out, std::ostream& err);

// The same for main's argc and argv, on stdout and stderr.
CommandOutcome handleCommandLine(int argc, char** argv, const ProgramIdentity& program,
                                 std::span<const CommandOption> options = {},
                                 const CommandAction& action = {});

}  // namespace console
