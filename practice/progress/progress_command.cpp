#include "practice/progress/progress_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "practice/option_values.h"
#include "practice/progress/chart_module.h"
#include "practice/progress/progress_chart.h"
#include "practice/progress/progress_location.h"
#include "practice/progress/progress_reader.h"
#include "practice/progress/progress_report.h"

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
  int status = 0;
};

Read readKept(const std::filesystem::path& file, int sinceDays, std::ostream& err) {
  try {
    auto db = openForReading(file);
    if (!db) return {std::nullopt, 0};
    ProgressSummary summary = readProgress(*db, secondsNow(), sinceDays);
    if (summary.answers == 0) return {std::nullopt, 0};
    return {std::move(summary), 0};
  } catch (const SqliteError& error) {
    err << "ditdah1: cannot read " << file.string() << ": " << error.what() << "\n";
    return {std::nullopt, 1};
  }
}

}  // namespace

int progressCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  int sinceDays = 0;
  std::string chart;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (option == "--since" && hasValue) {
      const auto days = number(arguments[++i], 1, kMostDays);
      if (!days) {
        err << "ditdah1: --since takes a number of days from 1 to " << kMostDays << ", not \"" << arguments[i]
            << "\"\n";
        return console::kUsageError;
      }
      sinceDays = *days;
    } else if (option == "--chart" && hasValue) {
      chart = arguments[++i];
      if (chartFormat(chart) == ChartFormat::Unknown) {
        err << "ditdah1: the chart's file must end in .png, .svg or .pdf: " << chart << "\n";
        return console::kUsageError;
      }
    } else {
      err << "ditdah1: --progress takes --since DAYS and --chart FILE, not \"" << option << "\"\n";
      return console::kUsageError;
    }
  }
  const auto file = progressFileFromEnvironment();
  if (!file) {
    out << "No answers are kept: DITDAH_PROGRESS is \"off\".\n";
    return 0;
  }
  Read read = readKept(*file, sinceDays, err);
  if (!read.summary) {
    if (read.status == 0) out << noAnswersReport(file->string(), sinceDays);
    return read.status;
  }
  out << progressReport(*read.summary, styleFor(STDOUT_FILENO), sinceDays);
  if (!chart.empty()) {
    out.flush();
    const std::string error = drawChartThroughModule(*read.summary, chart);
    if (!error.empty()) {
      err << "ditdah1: cannot draw the chart " << chart << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}

std::optional<std::string> weakestCharacters(const std::string& file, int count, std::ostream& err) {
  Read read = readKept(file, 0, err);
  if (!read.summary) {
    if (read.status == 0) {
      err << "ditdah1: --weak: no answers kept yet in " << file
          << "; practise with keyboard response on first\n";
    }
    return std::nullopt;
  }
  std::string characters;
  for (const CharacterProgress& c : read.summary->characters) {
    // Only what the practice group can hold: one visible, upper-case character.
    const char ch = c.character.size() == 1 ? c.character[0] : '\0';
    if (ch <= ' ' || ch >= 127 || (ch >= 'a' && ch <= 'z')) continue;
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
  for (size_t g = 1; g < setup.groupSelected.size(); ++g) setup.groupSelected[g] = YesNo::No;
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

int weakCommand(std::span<const std::string> arguments, std::ostream& err,
                const StartWithChanges& startWith) {
  int count = kWeakDefault;
  if (arguments.size() > 1) {
    err << "ditdah1: --weak takes at most one number\n";
    return console::kUsageError;
  }
  if (!arguments.empty()) {
    const auto n = number(arguments[0], kWeakFewest, kWeakMost);
    if (!n) {
      err << "ditdah1: --weak takes a number from 2 to 30, not \"" << arguments[0] << "\"\n";
      return console::kUsageError;
    }
    count = *n;
  }
  const auto file = progressFileFromEnvironment();
  if (!file) {
    err << "ditdah1: --weak: no answers are kept (DITDAH_PROGRESS is \"off\")\n";
    return 1;
  }
  const auto characters = weakestCharacters(file->string(), count, err);
  if (!characters) return 1;
  startWith([chars = *characters](Setup& setup) { practiseWeakest(setup, chars); });
  return 0;
}

}  // namespace practice::progress
