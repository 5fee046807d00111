/*
 * Runs command lines through handleCommandLine and checks the status, stdout and stderr that come
 * back. A small sample program supplies the option table and the action: the option callbacks
 * store their values in its members, and the action reads those members to choose between doing
 * the job and letting the program start. A missing status stands for "go on and start", a number
 * for the exit status. The members outlive a call, so tests that expect untouched values build a
 * new sample program first.
 */
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace console;

namespace {

// The help and version tests look for these texts word for word, so a change here has to be
// repeated there. The screen version must also differ from the release version, or the last check
// of the version test fails.
const ProgramIdentity kProgram{.name = "prog",
                               .summary = "A test program.",
                               .about = {"It runs full-screen."},
                               .screenVersion = "2.3",
                               .screenDate = "June 4, 1989",
                               .screenVersionOf = "the screens",
                               .usage = {"--write OUTPUT [--level N] [INPUT]"}};

struct Outcome {
  // Empty when the program should go on to start; otherwise the status it should exit with.
  std::optional<int> status;
  std::string out;
  std::string err;
};

// A program with a table of options, as ditdah1's: a file-writing mode, a value checked for
// its range, a value that may be left out; the action sees what they chose and the rest.
struct CommandLine {
  // Empty also means that no mode was chosen, which is why the --write callback refuses an empty
  // name.
  std::string output;
  int level = 0;
  // Tells three cases apart: unset if the option was not given, "" if it came without a value,
  // otherwise the value.
  std::optional<std::string> weak;
  std::vector<std::string> seen;
  // Set by the action and not reset by handle, so it only proves that nothing was done on an
  // object that has not yet run the action.
  bool acted = false;
  // A callback returns an empty string to accept its value, or the reason for refusing it, which
  // reaches stderr between "prog: " and the hint to try --help. The callbacks capture this, so a
  // copy of the struct would still write into the original.
  std::vector<CommandOption> options{
      {.name = "--write",
       .value = "OUTPUT",
       .help = "write a file",
       .take = [this](const std::string& value) -> std::string {
         if (value.empty()) return "--write needs a file name";
         output = value;
         return {};
       }},
      {.name = "--level",
       .value = "N",
       .help = "a level of 1 to 9",
       .take = [this](const std::string& value) -> std::string {
         // The length check turns away both "10" and the empty string that stands for a missing
         // value; one digit from 1 to 9 is left.
         if (value.size() != 1 || value[0] < '1' || value[0] > '9') return "--level takes 1 to 9";
         level = value[0] - '0';
         return {};
       }},
      {.name = "--weak",
       .value = "N",
       .help = "the weak ones",
       .take = [this](const std::string& value) -> std::string {
         weak = value;
         return {};
       },
       .valueOptional = true},
  };
  // Relies on the options having been taken already. The status 5 differs from the 0, 1 and 2
  // expected elsewhere in these tests, so seeing it shows that the action's own result was passed
  // on.
  CommandAction action = [this](std::span<const std::string> operands, std::ostream& out,
                                std::ostream&) -> std::optional<int> {
    acted = true;
    // Replaces the words of an earlier call, and copies them because a span does not own what it
    // views.
    seen.assign(operands.begin(), operands.end());
    if (output.empty()) return std::nullopt;
    out << "written\n";
    return 5;
  };

  Outcome handle(std::vector<std::string> arguments, bool withAction = true) {
    std::ostringstream out, err;
    // An empty CommandAction stands for a program that accepts no operands.
    const auto status =
        handleCommandLine(arguments, kProgram, options, withAction ? action : CommandAction{}, out, err);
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
  // "--he" and "--v" work because each fits one option only: no name in the sample table begins
  // with "--h" or "--v". The first row, with no arguments, must start the program without printing
  // anything.
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: prog\n", ""},
      {{"--he"}, 0, "Usage: prog\n", ""},
      {{"--version"}, 0, "prog (ditdah) ", ""},
      {{"--v"}, 0, "prog (ditdah) ", ""},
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
      // What the user typed is quoted as text: no escape sequence reaches the terminal.
      {{"--x\x1b]0;title\x07"}, 2, "", "prog: unknown option '--x?]0;title?'; try 'prog --help'\n"},
      {{"\x1b[2J"}, 2, "", "prog: unexpected argument '?[2J'; try 'prog --help'\n"},
  };
  for (const auto& c : cases) {
    // The first case has no arguments, so its element 0 must not be read.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    // Without an action, as ditdah2: any word that is not an option is refused.
    const Outcome outcome = CommandLine{}.handle(c.arguments, false);
    EXPECT_EQ(outcome.status, c.status) << shown;
    // Only the beginning is compared, since the version line goes on with a release number that
    // changes.
    EXPECT_EQ(outcome.out.substr(0, std::string(c.outStart).size()), c.outStart) << shown;
    // An empty prefix matches any output, so cases that should print nothing need this stricter
    // check.
    if (*c.outStart == 0) {
      EXPECT_EQ(outcome.out, "") << shown;
    }
    EXPECT_EQ(outcome.err, c.err) << shown;
  }
}

TEST(CommandLine, OptionsMayStandInAnyOrderAndTheRestGoesToTheAction) {
  // "--wr" is long enough to be clear, while "--w" would fit --weak as well.
  const std::vector<std::vector<std::string>> orders{
      {"--write", "out.flac", "--level", "3", "in.txt"},
      {"--level", "3", "--write", "out.flac", "in.txt"},
      {"in.txt", "--level=3", "--wr=out.flac"},
      {"--level", "3", "--write", "out.flac", "--", "in.txt"},
      // An option just before "--" takes its value from the first word after it.
      {"--level", "3", "--write", "--", "out.flac", "in.txt"},
  };
  for (const auto& order : orders) {
    // A new object for each order, so values left by the previous one cannot make this one pass.
    CommandLine line;
    EXPECT_EQ(line.handle(order).status, 5) << order[0];
    EXPECT_EQ(line.output, "out.flac");
    EXPECT_EQ(line.level, 3);
    EXPECT_EQ(line.seen, (std::vector<std::string>{"in.txt"}));
  }
  // No mode chosen: the action starts the program with what the options chose.
  CommandLine line;
  // This has to come before the call with --write below: output keeps its value between calls, and
  // once it is set the action returns 5.
  EXPECT_EQ(line.handle({"--level", "7"}).status, std::nullopt);
  EXPECT_EQ(line.level, 7);
  // "--" ends the options; a word after it that looks like one is the action's.
  EXPECT_EQ(line.handle({"--write", "o", "--", "--level"}).status, 5);
  EXPECT_EQ(line.seen, (std::vector<std::string>{"--level"}));
}

TEST(CommandLine, AValueRefusedOrMissingEndsWithItsReasonAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    const char* err;
  };
  // A value missing at the end of the line and an empty one after "=" both get the callback's own
  // message, because both reach it as "". Repeats are counted by option, not by spelling:
  // "--level=3" and "--lev 4" are the same option twice.
  const Case cases[] = {
      {{"--level", "0"}, "prog: --level takes 1 to 9; try 'prog --help'\n"},
      {{"--write", "o", "--level"}, "prog: --level takes 1 to 9; try 'prog --help'\n"},
      {{"--level=", "--write", "o"}, "prog: --level takes 1 to 9; try 'prog --help'\n"},
      {{"--write"}, "prog: --write needs a file name; try 'prog --help'\n"},
      {{"--level", "3", "--bogus"}, "prog: unknown option '--bogus'; try 'prog --help'\n"},
      {{"--level", "3", "--help"},
       "prog: unexpected argument '--level' before '--help'; try 'prog --help'\n"},
      {{"--write", "--"}, "prog: --write needs a file name; try 'prog --help'\n"},
      // A second value would silently win: the user says which one is meant.
      {{"--write", "a", "--write", "b"},
       "prog: option '--write' is given more than once; try 'prog --help'\n"},
      {{"--level=3", "--lev", "4", "x"},
       "prog: option '--level' is given more than once; try 'prog --help'\n"},
      {{"--weak", "--weak=2"}, "prog: option '--weak' is given more than once; try 'prog --help'\n"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    const Outcome outcome = line.handle(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments[0];
    EXPECT_EQ(outcome.err, c.err) << c.arguments[0];
    // Holds even for rows that begin with a good --write, so the whole line must be accepted
    // before the action runs.
    EXPECT_FALSE(line.acted) << "nothing is done on a refused command line";
  }
}

TEST(CommandLine, AnOptionalValueIsTakenOnlyWhenItIsANumberOrGivenWithEquals) {
  CommandLine line;
  line.handle({"--weak", "in.txt"});
  // "" and not unset: the callback ran without a value, and the word that is no number stayed an
  // operand.
  EXPECT_EQ(line.weak, "");
  EXPECT_EQ(line.seen, (std::vector<std::string>{"in.txt"}));
  line.handle({"--weak", "12"});
  EXPECT_EQ(line.weak, "12");
  // The action ran again and replaced the "in.txt" of the first call, so "12" was used up as the
  // value.
  EXPECT_TRUE(line.seen.empty());
  line.handle({"--weak=x"});
  EXPECT_EQ(line.weak, "x");
}

TEST(CommandLine, AnAbbreviationThatFitsTwoOptionsIsRefused) {
  CommandLine line;
  // The empty callback is harmless here, as neither command line below selects --verbose.
  line.options.push_back({.name = "--verbose", .value = "", .help = "say more", .take = {}});
  const Outcome outcome = line.handle({"--ver"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "prog: option '--ver' is ambiguous; try 'prog --help'\n");
  // One more letter rules out --verbose, so the version is printed and the status is 0.
  EXPECT_EQ(line.handle({"--vers"}).status, 0) << "--version is the only fit";
}

TEST(CommandLine, HelpListsEveryOptionAndVersionSaysWhichVersionIsWhich) {
  CommandLine line;
  const std::string help = line.handle({"--help"}).out;
  EXPECT_NE(
      help.find(
          "Usage: prog\n  or:  prog --write OUTPUT [--level N] [INPUT]\n  or:  prog --help | --version\n"),
      std::string::npos)
      << help;
  // Help texts start after 15 characters. "  --write OUTPUT" is already 16 long, so its text moves
  // to the next line, while "  --level N" is 11 and gets 4 blanks.
  EXPECT_NE(help.find("  --write OUTPUT\n               write a file\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --level N    a level of 1 to 9\n"), std::string::npos) << help;
  // The brackets come from valueOptional; --level above has none.
  EXPECT_NE(help.find("  --weak [N]   the weak ones\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --version    show the versions and exit\n"), std::string::npos) << help;
  EXPECT_NE(help.find("A test program.\n\nIt runs full-screen.\n"), std::string::npos) << help;

  const std::string version = line.handle({"--version"}).out;
  EXPECT_EQ(version.substr(0, version.find('\n')), "prog (ditdah) " + releaseVersion());
  EXPECT_NE(version.find("The release of ditdah is " + releaseVersion() +
                         ". The screens show version 2.3 (June 4, 1989):\nthe version of the screens.\n"),
            std::string::npos)
      << version;
  // If both numbers were equal, the checks above could not tell whether the two versions had been
  // swapped.
  EXPECT_NE(releaseVersion(), "2.3");
}

TEST(CommandLine, AFailedWriteOfTheHelpIsAFailure) {
  // A stream without a buffer is in the bad state from the start, so whatever is written to it
  // fails.
  std::ostream closed(nullptr);
  std::ostringstream err;
  const std::vector<std::string> arguments{"--help"};
  EXPECT_EQ(handleCommandLine(arguments, kProgram, {}, {}, closed, err), 1);
  EXPECT_EQ(err.str(), "prog: cannot write to standard output\n");
}
