/*
 * Carries out the command-line options that use the kept answers: one prints the report and may
 * draw the chart, the other picks the weakest characters for practice. Both check their arguments
 * first, then ask for the store's location, then read it through readKept, which turns failures
 * into a message and an exit status. practiseWeakest is separate and only changes the setup, using
 * characters chosen before. Having no answers is a success for the report but a failure for
 * practice, which cannot start without them.
 */
#include "practice/progress/progress_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console/glyphs.h"
#include "practice/option_values.h"
#include "practice/progress/chart_module.h"
#include "practice/progress/course_command.h"
#include "practice/progress/progress_chart.h"
#include "practice/progress/progress_location.h"
#include "practice/progress/progress_reader.h"
#include "practice/progress/progress_report.h"
#include "practice/progress/store_file.h"

namespace practice::progress {

namespace {

constexpr int kMostDays = 36500;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A whole number the option takes, as the command line reads its other numbers.
std::optional<int> number(const std::string& text, int low, int high) {
  const auto value =
      wholeNumberWithin(text, static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// The summary of the kept answers, or the exit status after saying why there is none.
struct Read {
  std::optional<ProgressSummary> summary;
  std::optional<CourseReading> course;
  int status = 0;
};

// Store errors of the two kinds caught here end in a message and status 1; other exceptions pass
// through to the caller.
Read readKept(const std::filesystem::path& file, int sinceDays, std::ostream& err) {
  WaitBudget budget;
  try {
    auto store = openForReading(file, budget);
    if (!store) return {};
    ProgressSummary summary = readProgress(*store, secondsNow(), sinceDays);
    CourseReading course = readCourse(*store, "");
    // Answers that were read but not counted still make a summary, so the caller reports on them
    // and does not say that there are none.
    if (summary.answers == 0 && summary.notCounted == 0) return {};
    return {std::move(summary), std::move(course), 0};
  } catch (const SqliteError& error) {
    err << "ditdah1: cannot read " << console::printableName(file.string()) << ": "
        << failureCause(error, file) << "\n";
    return {std::nullopt, std::nullopt, 1};
  } catch (const StoreFileError& error) {
    err << "ditdah1: cannot read the progress store: " << error.what() << "\n";
    return {std::nullopt, std::nullopt, 1};
  }
}

// A name as it may reach the terminal: control bytes shown as '?'.
std::string visible(const std::string& name) { return console::printableName(name); }

// Why the chart cannot be written there, before anything is read or drawn: a folder that is not
// there, or a name that is no regular file (a FIFO would hang the write); "" when it can be.
std::string chartRefusal(const std::string& chart) {
  const std::filesystem::path file(chart);
  // A bare name such as "chart.png" has no parent path, and stat on an empty path would fail, so
  // the current folder stands in.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  struct stat status = {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "Path not found";
  // A file that does not exist yet is fine, and so is an existing regular file. Permissions are
  // not looked at here; a write that fails is reported by the drawing.
  if (stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return "Bad file name";
  return {};
}

}  // namespace

// Bad options return the usage error before the store is touched. A repeated option replaces the
// earlier value. When no answers are found, the status is 0 and no chart is drawn, even if one was
// asked for.
int progressCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  int sinceDays = 0;
  std::string chart;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    // An option at the very end, without its value, fails this test and the next one and is
    // reported by the last branch.
    if (option == "--since" && hasValue) {
      const auto days = number(arguments[++i], 1, kMostDays);
      if (!days) {
        err << "ditdah1: --since takes a number of days from 1 to " << kMostDays << ", not \""
            << console::printableName(arguments[i]) << "\"\n";
        return console::kUsageError;
      }
      sinceDays = *days;
    } else if (option == "--chart" && hasValue) {
      chart = arguments[++i];
      if (chartFormat(chart) == ChartFormat::Unknown) {
        err << "ditdah1: the chart's file must end in .png, .svg or .pdf: " << visible(chart) << "\n";
        return console::kUsageError;
      }
    } else {
      err << "ditdah1: --progress takes --since DAYS and --chart FILE, not \""
          << console::printableName(option) << "\"\n";
      return console::kUsageError;
    }
  }
  if (!chart.empty()) {
    if (const std::string refusal = chartRefusal(chart); !refusal.empty()) {
      err << "ditdah1: cannot draw the chart " << visible(chart) << ": " << refusal << "\n";
      return 1;
    }
  }
  const auto file = progressFileFromEnvironment();
  if (!file) {
    out << "No answers are kept: " << whyNoneAreKept() << ".\n";
    return 0;
  }
  Read read = readKept(*file, sinceDays, err);
  if (!read.summary) {
    if (read.status == 0) out << noAnswersReport(file->string(), sinceDays);
    return read.status;
  }
  // The course is set whenever the summary is, so it needs no test of its own.
  out << courseReport(*read.course);
  out << progressReport(*read.summary, styleFor(STDOUT_FILENO), sinceDays);
  if (!chart.empty()) {
    // The report goes out before the drawing starts, so it is not held back by it and comes ahead
    // of an error line about the chart.
    out.flush();
    const std::string error = drawChartThroughModule(*read.summary, chart);
    if (!error.empty()) {
      err << "ditdah1: cannot draw the chart " << visible(chart) << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}

std::optional<std::string> weakestCharacters(const std::string& file, int count, std::ostream& err) {
  // 0 is also what progressCommand passes when --since is not given. On a status other than 0,
  // readKept has already said why, so only the empty case gets a message here.
  Read read = readKept(file, 0, err);
  if (!read.summary) {
    if (read.status == 0) {
      err << "ditdah1: --weak: no answers kept yet in " << console::printableName(file)
          << "; practise with keyboard response on first\n";
    }
    return std::nullopt;
  }
  std::string characters;
  for (const CharacterProgress& c : read.summary->characters) {
    // Only what the practice group can hold: one visible, upper-case character.
    const char ch = c.character.size() == 1 ? c.character[0] : '\0';
    // An entry longer than one byte has become '\0' above and drops out here with the control
    // characters and the space. Bytes above 127 drop out whether char is signed (then they are
    // negative) or not.
    if (ch <= ' ' || ch >= 127 || (ch >= 'a' && ch <= 'z')) continue;
    // Takes characters in the summary's order, so the weakest come first. Fewer than asked for is
    // accepted down to two: with 8 wanted and 5 usable, the result has 5.
    if (static_cast<int>(characters.size()) < count) characters += ch;
  }
  if (characters.size() < kWeakFewest) {
    err << "ditdah1: --weak: answers for only " << characters.size()
        << " character kept so far; a practice group needs two\n";
    return std::nullopt;
  }
  return characters;
}

void practiseWeakest(Setup& setup, const std::string& characters) {
  // Starts at 1: entry 0 is left as it is.
  for (size_t g = 1; g < setup.groupSelected.size(); ++g) setup.groupSelected[g] = YesNo::No;
  // The group number is the index here, so the last entry selects custom group 3, whose characters
  // go into customChars[3] below.
  setup.customSelected = {YesNoWord(), YesNo::No, YesNo::No, YesNo::Yes};
  setup.customChars[3] = characters;
  setup.practiceChars = characters;
  setup.characterSource = Source::Group;
  // What the response menu does when it turns the mode on: the speaker on, and the screen no
  // longer giving the answers away.
  if (!isOn(setup.keyboardResponse)) {
    setup.keyboardResponse = YesNo::Yes;
    if (!isOn(setup.speakerOutput)) setup.speakerOutput = YesNo::Yes;
    if (setup.videoDisplay == Display::All) setup.videoDisplay = Display::Missed;
  }
}

std::optional<std::string> weakCommand(std::span<const std::string> arguments, std::ostream& err,
                                       int& status) {
  int count = kWeakDefault;
  // `status` is set ahead to what the next returns mean: the usage error while the arguments are
  // checked, then 1 while the store is looked up and read, and 0 only once there are characters.
  status = console::kUsageError;
  if (arguments.size() > 1) {
    err << "ditdah1: --weak takes at most one number\n";
    return std::nullopt;
  }
  if (!arguments.empty()) {
    const auto n = number(arguments[0], kWeakFewest, kWeakMost);
    if (!n) {
      err << "ditdah1: --weak takes a number from 2 to 30, not \"" << visible(arguments[0]) << "\"\n";
      return std::nullopt;
    }
    count = *n;
  }
  status = 1;
  const auto file = progressFileFromEnvironment();
  if (!file) {
    err << "ditdah1: --weak: no answers are kept (" << whyNoneAreKept() << ")\n";
    return std::nullopt;
  }
  // weakestCharacters writes its own message when it finds too little, so nothing is added here.
  auto characters = weakestCharacters(file->string(), count, err);
  if (characters) status = 0;
  return characters;
}

}  // namespace practice::progress
