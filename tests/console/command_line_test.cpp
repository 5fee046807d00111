#include "console/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace console;

namespace {

const ProgramIdentity kProgram{.name = "prog",
                               .summary = "A test program.",
                               .about = {"It runs full-screen."},
                               .screenVersion = "2.3",
                               .screenDate = "June 4, 1989",
                               .screenVersionOf = "the screens"};

struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// A program with one option of its own that takes arguments, as a file-writing mode would.
struct CommandLine {
  std::vector<std::string> seen;
  std::vector<CommandOption> options{
      {.name = "--write",
       .arguments = "OUTPUT [INPUT]",
       .help = "write a file",
       .run = [this](std::span<const std::string> arguments, std::ostream& out, std::ostream&) {
         seen.assign(arguments.begin(), arguments.end());
         out << "written\n";
         return 5;
       }}};

  Outcome handle(std::vector<std::string> arguments) {
    std::ostringstream out, err;
    const auto status = handleCommandLine(arguments, kProgram, options, out, err);
    return {status, out.str(), err.str()};
  }
};

}  // namespace

TEST(CommandLine, EachArgumentEndsOrStartsTheProgramAsTheConventionsSay) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    const char* outStart;  // the start of stdout
    const char* err;       // all of stderr
  };
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: prog\n", ""},
      {{"--he"}, 0, "Usage: prog\n", ""},
      {{"--version"}, 0, "prog (ditdah) ", ""},
      {{"--v"}, 0, "prog (ditdah) ", ""},
      {{"--write", "a.flac"}, 5, "written\n", ""},
      {{"--bogus"}, 2, "", "prog: unknown option '--bogus'; try 'prog --help'\n"},
      {{"-h"}, 2, "", "prog: unexpected argument '-h'; try 'prog --help'\n"},
      {{"--"}, 2, "", "prog: unexpected argument '--'; try 'prog --help'\n"},
      {{""}, 2, "", "prog: unexpected argument ''; try 'prog --help'\n"},
      {{"QSO-1.TXT"}, 2, "", "prog: unexpected argument 'QSO-1.TXT'; try 'prog --help'\n"},
      {{"--help", "x"}, 2, "", "prog: unexpected argument 'x' after '--help'; try 'prog --help'\n"},
      {{"--version", "--help"},
       2,
       "",
       "prog: unexpected argument '--help' after '--version'; try 'prog --help'\n"},
      {{"--help=yes"}, 2, "", "prog: option '--help' takes no value; try 'prog --help'\n"},
      {{"--HELP"}, 2, "", "prog: unknown option '--HELP'; try 'prog --help'\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    const Outcome outcome = CommandLine{}.handle(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << shown;
    EXPECT_EQ(outcome.out.substr(0, std::string(c.outStart).size()), c.outStart) << shown;
    if (*c.outStart == 0) {
      EXPECT_EQ(outcome.out, "") << shown;
    }
    EXPECT_EQ(outcome.err, c.err) << shown;
  }
}

TEST(CommandLine, AnOptionOfTheProgramGetsTheArgumentsAfterItsName) {
  CommandLine line;
  EXPECT_EQ(line.handle({"--write", "out.flac", "--setup", "A.CFG", "in.txt"}).status, 5);
  EXPECT_EQ(line.seen, (std::vector<std::string>{"out.flac", "--setup", "A.CFG", "in.txt"}));
  // --name=VALUE is --name VALUE; an abbreviation that fits one option names it.
  EXPECT_EQ(line.handle({"--wr=out.wav", "in.txt"}).status, 5);
  EXPECT_EQ(line.seen, (std::vector<std::string>{"out.wav", "in.txt"}));
}

TEST(CommandLine, AnAbbreviationThatFitsTwoOptionsIsRefused) {
  CommandLine line;
  line.options.push_back({.name = "--verbose", .arguments = "", .help = "say more", .run = {}});
  const Outcome outcome = line.handle({"--ver"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "prog: option '--ver' is ambiguous; try 'prog --help'\n");
  EXPECT_EQ(line.handle({"--vers"}).status, 0) << "--version is the only fit";
}

TEST(CommandLine, HelpListsEveryOptionAndVersionSaysWhichVersionIsWhich) {
  CommandLine line;
  const std::string help = line.handle({"--help"}).out;
  EXPECT_NE(help.find("  or:  prog --write OUTPUT [INPUT]\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --write OUTPUT [INPUT]\n               write a file\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --version    show the versions and exit\n"), std::string::npos) << help;
  EXPECT_NE(help.find("A test program.\n\nIt runs full-screen.\n"), std::string::npos) << help;

  const std::string version = line.handle({"--version"}).out;
  EXPECT_EQ(version.substr(0, version.find('\n')), "prog (ditdah) " + releaseVersion());
  EXPECT_NE(version.find("The release of ditdah is " + releaseVersion() +
                         ". The screens show version 2.3 (June 4, 1989):\nthe version of the screens.\n"),
            std::string::npos)
      << version;
  EXPECT_NE(releaseVersion(), "2.3");
}

TEST(CommandLine, AFailedWriteOfTheHelpIsAFailure) {
  std::ostream closed(nullptr);
  std::ostringstream err;
  const std::vector<std::string> arguments{"--help"};
  EXPECT_EQ(handleCommandLine(arguments, kProgram, {}, closed, err), 1);
  EXPECT_EQ(err.str(), "prog: cannot write to standard output\n");
}
