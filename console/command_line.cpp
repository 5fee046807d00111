#include "console/command_line.h"

#include <algorithm>
#include <iostream>

#ifndef DITDAH_RELEASE_VERSION
#error "the build gives DITDAH_RELEASE_VERSION, the project's version"
#endif

namespace console {
namespace {

constexpr const char* kHelp = "--help";
constexpr const char* kVersion = "--version";
constexpr std::size_t kOptionColumn = 15;

int refuse(const ProgramIdentity& program, std::ostream& err, const std::string& what) {
  err << program.name << ": " << what << "; try '" << program.name << " --help'\n";
  return kUsageError;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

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

void printHelp(std::ostream& out, const ProgramIdentity& program, std::span<const CommandOption> options) {
  out << "Usage: " << program.name << '\n';
  for (const auto& option : options) {
    out << "  or:  " << program.name << ' ' << option.name;
    if (!option.arguments.empty()) out << ' ' << option.arguments;
    out << '\n';
  }
  out << "  or:  " << program.name << " --help | --version\n";
  out << program.summary << "\n\n";
  for (const auto& line : program.about) out << line << '\n';
  out << "\nOptions:\n";
  printOption(out, kHelp, "show this help and exit");
  printOption(out, kVersion, "show the versions and exit");
  for (const auto& option : options) {
    printOption(out, option.arguments.empty() ? option.name : option.name + " " + option.arguments,
                option.help);
  }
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
    if (candidate.compare(0, name.size(), name) == 0) {
      if (found != nullptr) ambiguous = true;
      found = &candidate;
    }
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

std::string releaseVersion() { return DITDAH_RELEASE_VERSION; }

std::optional<int> handleCommandLine(std::span<const std::string> arguments, const ProgramIdentity& program,
                                     std::span<const CommandOption> options, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments[0];
  if (first.size() <= 2 || first.compare(0, 2, "--") != 0) {
    return refuse(program, err, "unexpected argument " + quoted(first));
  }
  const std::size_t equals = first.find('=');
  const std::string typed = first.substr(0, equals);
  std::vector<std::string> known{kHelp, kVersion};
  for (const auto& option : options) known.push_back(option.name);
  bool ambiguous = false;
  const std::string* name = findOption(typed, known, ambiguous);
  if (ambiguous) return refuse(program, err, "option " + quoted(typed) + " is ambiguous");
  if (name == nullptr) return refuse(program, err, "unknown option " + quoted(typed));

  const auto extra = std::find_if(options.begin(), options.end(),
                                  [&](const CommandOption& option) { return option.name == *name; });
  if (extra != options.end() && !extra->arguments.empty()) {
    // --name=VALUE is --name VALUE.
    std::vector<std::string> rest;
    if (equals != std::string::npos) rest.push_back(first.substr(equals + 1));
    rest.insert(rest.end(), arguments.begin() + 1, arguments.end());
    return extra->run(rest, out, err);
  }
  if (equals != std::string::npos) return refuse(program, err, "option " + quoted(*name) + " takes no value");
  if (arguments.size() > 1) {
    return refuse(program, err, "unexpected argument " + quoted(arguments[1]) + " after " + quoted(*name));
  }
  int status = 0;
  if (*name == kHelp) {
    printHelp(out, program, options);
  } else if (*name == kVersion) {
    printVersion(out, program);
  } else {
    status = extra->run({}, out, err);
  }
  if (!out.flush()) {
    err << program.name << ": cannot write to standard output\n";
    return 1;
  }
  return status;
}

std::optional<int> handleCommandLine(int argc, char** argv, const ProgramIdentity& program,
                                     std::span<const CommandOption> options) {
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  return handleCommandLine(arguments, program, options, std::cout, std::cerr);
}

}  // namespace console
