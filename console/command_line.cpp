/*
 * Reads a program's arguments from left to right against its option table, and either answers,
 * refuses or hands on. An option's take runs as soon as its value is settled, so early options
 * have already acted when a later word is refused. The action runs last, with the operands, and
 * only if nothing was refused. An empty result lets the full-screen program start; a number is an
 * exit status: 0 or 1 after help and version, kUsageError after a refusal, or what the action
 * returned.
 */
#include "console/command_line.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <set>

#include "console/glyphs.h"

#ifndef DITDAH_RELEASE_VERSION
#error "the build gives DITDAH_RELEASE_VERSION, the project's version"
#endif

namespace console {
namespace {

constexpr const char* kHelp = "--help";
constexpr const char* kVersion = "--version";
// Counted from the left edge, so it includes the two blanks before a synopsis.
constexpr std::size_t kOptionColumn = 15;

// What the user typed, shown as text: no escape sequence in an argument reaches the terminal.
std::string quoted(const std::string& text) { return "'" + printableName(text) + "'"; }

// A synopsis of up to 12 characters shares its line with the help: "--help" ends at column 8 and 7
// blanks fill up to 15. From 13 characters on no blank would be left between the two, so the help
// starts on the next line.
void printOption(std::ostream& out, const std::string& synopsis, const std::string& help) {
  out << "  " << synopsis;
  if (synopsis.size() + 2 < kOptionColumn) {
    out << std::string(kOptionColumn - 2 - synopsis.size(), ' ');
  } else {
    out << '\n' << std::string(kOptionColumn, ' ');
  }
  // A help of several lines keeps its later lines in the help column.
  for (const char c : help) {
    out << c;
    if (c == '\n') out << std::string(kOptionColumn, ' ');
  }
  out << '\n';
}

// Brackets mark a value that may be left out: "--name [N]" against "--name N".
std::string synopsisOf(const CommandOption& option) {
  if (option.value.empty()) return option.name;
  return option.name + (option.valueOptional ? " [" + option.value + "]" : " " + option.value);
}

// kHelp and kVersion are not rows of the table, so their lines are written here, ahead of the
// program's own options.
void printHelp(std::ostream& out, const ProgramIdentity& program, std::span<const CommandOption> options) {
  out << "Usage: " << program.name << '\n';
  for (const auto& form : program.usage) out << "  or:  " << program.name << ' ' << form << '\n';
  out << "  or:  " << program.name << " --help | --version\n";
  out << program.summary << "\n\n";
  for (const auto& line : program.about) out << line << '\n';
  out << "\nOptions:\n";
  printOption(out, kHelp, "show this help and exit");
  printOption(out, kVersion, "show the versions and exit");
  for (const auto& option : options) printOption(out, synopsisOf(option), option.help);
  out << "\nFull documentation: man " << program.name << '\n';
}

void printVersion(std::ostream& out, const ProgramIdentity& program) {
  out << program.name << " (ditdah) " << releaseVersion() << '\n'
      << "The release of ditdah is " << releaseVersion() << ". The screens show version "
      << program.screenVersion << " (" << program.screenDate << "):\n"
      << "the version of " << program.screenVersionOf << ".\n"
      << "Copyright (c) 2026 the ditdah developers. MIT License: free to use, change and\n"
      << "pass on, with no warranty; see the LICENSE file that comes with ditdah.\n";
}

// The option an argument names: exactly, or by a beginning that fits only one option.
const std::string* findOption(const std::string& name, const std::vector<std::string>& known,
                              bool& ambiguous) {
  ambiguous = false;
  const std::string* found = nullptr;
  for (const auto& candidate : known) {
    if (candidate == name) return &candidate;
    // Compares only as many characters as were typed, so "--ver" fits "--version", while a word
    // longer than the candidate cannot fit. The result points into `known`, which must outlive it.
    if (candidate.compare(0, name.size(), name) == 0) {
      if (found != nullptr) ambiguous = true;
      found = &candidate;
    }
  }
  return ambiguous ? nullptr : found;
}

// A lone "--" is too short to count, which leaves it free to be the separator. Words with a single
// dash, such as "-" or "-5", are not options either.
bool isOption(const std::string& argument) {
  return argument.size() > 2 && argument.compare(0, 2, "--") == 0;
}

bool startsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

int answer(std::ostream& out, std::ostream& err, const ProgramIdentity& program, bool help,
           std::span<const CommandOption> options) {
  if (help) {
    printHelp(out, program, options);
  } else {
    printVersion(out, program);
  }
  // The stream may hold text back, so a full disk or closed pipe can show up only at the flush;
  // without this check the program would report success.
  if (!out.flush()) {
    err << program.name << ": cannot write to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace

std::string releaseVersion() { return DITDAH_RELEASE_VERSION; }

// Gives the exit status back so that a caller can write the message and leave in one statement.
int refuseUsage(const ProgramIdentity& program, std::ostream& err, const std::string& what) {
  err << program.name << ": " << what << "; try '" << program.name << " --help'\n";
  return kUsageError;
}

CommandOutcome handleCommandLine(std::span<const std::string> arguments, const ProgramIdentity& program,
                                 std::span<const CommandOption> options, const CommandAction& action,
                                 std::ostream& out, std::ostream& err) {
  // findOption returns pointers into this vector, so nothing may be added once the arguments are
  // being read.
  std::vector<std::string> known{kHelp, kVersion};
  for (const auto& option : options) known.push_back(option.name);
  std::vector<std::string> operands;
  std::set<std::string> given;
  // Options written just before "--" ("--render -- out.wav in.txt"): "--" ends the options, and
  // they take their values from the words after it, in order.
  std::deque<const CommandOption*> waiting;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !isOption(argument)) {
      // The first "--" is dropped and turns every later word into plain text, a second "--"
      // included. Without an action there is nothing to receive such words, so "--" itself is
      // refused below.
      if (!optionsEnded && argument == "--" && action) {
        optionsEnded = true;
        continue;
      }
      if (!action) return refuseUsage(program, err, "unexpected argument " + quoted(argument));
      // A waiting option is served before the operands: in "--render -- out.wav in.txt", out.wav
      // becomes the value and in.txt an operand.
      if (!waiting.empty()) {
        const CommandOption* option = waiting.front();
        waiting.pop_front();
        if (const std::string refused = option->take(argument); !refused.empty()) {
          return refuseUsage(program, err, refused);
        }
        continue;
      }
      operands.push_back(argument);
      continue;
    }
    // Only the first '=' divides, so "--render=a=b" gives the value "a=b". Without one, npos makes
    // substr return the whole word.
    const std::size_t equals = argument.find('=');
    const std::string typed = argument.substr(0, equals);
    bool ambiguous = false;
    const std::string* name = findOption(typed, known, ambiguous);
    if (ambiguous) return refuseUsage(program, err, "option " + quoted(typed) + " is ambiguous");
    if (name == nullptr) return refuseUsage(program, err, "unknown option " + quoted(typed));
    const auto row = std::find_if(options.begin(), options.end(),
                                  [&](const CommandOption& option) { return option.name == *name; });
    // No row means --help or --version, the only known names from outside the table. They and the
    // options without a value refuse even an empty "=".
    if (row == options.end() || row->value.empty()) {
      if (equals != std::string::npos) {
        return refuseUsage(program, err, "option " + quoted(*name) + " takes no value");
      }
      if (row == options.end()) {
        // --help and --version stand alone.
        if (arguments.size() > 1) {
          // Names a neighbour to show what is in the way: the second word when the option comes
          // first, otherwise the first word of the line.
          const std::string& other = arguments[i == 0 ? 1 : 0];
          return refuseUsage(
              program, err,
              "unexpected argument " + quoted(other) + (i == 0 ? " after " : " before ") + quoted(*name));
        }
        return answer(out, err, program, *name == kHelp, options);
      }
    }
    // A second value would silently win over the first: which one the user meant is theirs to say.
    if (!given.insert(*name).second) {
      // The set holds full names, so a shortened spelling and the full one count as the same
      // option.
      return refuseUsage(program, err, "option " + quoted(*name) + " is given more than once");
    }
    // Stays empty when no value was given; take then decides whether that is acceptable, also for
    // a required value missing at the end of the line.
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (!row->value.empty() && !row->valueOptional && i + 1 < arguments.size() &&
               arguments[i + 1] == "--" && action) {
      waiting.push_back(&*row);
      continue;
    } else if (!row->value.empty() && i + 1 < arguments.size() &&
               (!row->valueOptional || startsWithDigit(arguments[i + 1]))) {
      // Stepping `i` keeps the value from being read again as an operand. A required value is
      // taken whatever it looks like, even "--help"; an optional one only if it starts with a
      // digit, so in "--name notes.txt" the file stays an operand.
      value = arguments[++i];
    }
    if (const std::string refused = row->take(value); !refused.empty()) {
      return refuseUsage(program, err, refused);
    }
  }
  // An option before "--" with nothing after it has no value.
  for (const CommandOption* option : waiting) {
    if (const std::string refused = option->take(""); !refused.empty()) {
      return refuseUsage(program, err, refused);
    }
  }
  // With an action, this point is reached even when there are no arguments, and the action gets an
  // empty list.
  if (!action) return std::nullopt;
  return action(operands, out, err);
}

CommandOutcome handleCommandLine(int argc, char** argv, const ProgramIdentity& program,
                                 std::span<const CommandOption> options, const CommandAction& action) {
  // The smaller of argc and 1 skips the program name, yet gives an empty range rather than a
  // reversed one when argc is 0.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  return handleCommandLine(arguments, program, options, action, std::cout, std::cerr);
}

}  // namespace console
