/*
 * Lays out a ProgressSummary as fixed-width text. progressReport appends to one string in reading
 * order: totals, characters, confusions, practice days and the accuracy line. The field helpers
 * return right-aligned cells, so rows line up with headings written as literals. Nothing is sorted
 * here: characters, confusions and days appear in the order the summary holds them.
 */
#include "practice/progress/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace practice::progress {

namespace {

double percent(std::int64_t hits, std::int64_t answers) {
  // No answers give 0 instead of a division by zero. Table cells that must tell "none" from 0% go
  // through accuracyField.
  return answers > 0 ? 100.0 * static_cast<double>(hits) / static_cast<double>(answers) : 0;
}

// By the figure as shown: the same rounded figure has the same colour.
const std::string& accuracyColour(double accuracy, const ReportStyle& style) {
  const double shownFigure = std::round(accuracy);
  if (shownFigure >= 90) return style.good;
  if (shownFigure >= 75) return style.fair;
  return style.poor;
}

std::string format(const char* pattern, auto... values) {
  // Longer text is cut at 127 characters, so this serves cells and short lines. The values go
  // straight to snprintf: they must match the pattern, and a std::string is passed as c_str().
  char text[128];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// A field of `width` columns in a colour; the padding stays outside the colour.
std::string coloured(const std::string& text, int width, const std::string& colour,
                     const ReportStyle& style) {
  // The width is measured on the plain text, before colour codes are added: "85%" in 10 columns
  // gets 7 spaces. Text wider than the field is kept whole and pushes the rest of the row to the
  // right.
  const std::string padding(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ');
  if (colour.empty()) return padding + text;
  return padding + colour + text + style.reset;
}

std::string accuracyField(std::int64_t hits, std::int64_t answers, int width, const ReportStyle& style) {
  // A dash, so that no answers cannot be read as 0% right.
  if (answers == 0) return coloured("-", width, "", style);
  const double accuracy = percent(hits, answers);
  return coloured(format("%.0f%%", accuracy), width, accuracyColour(accuracy, style), style);
}

std::string timeField(int milliseconds, int width) {
  // A negative time stands for none and shows as a dash; 1234 ms shows as "1.23 s".
  const std::string text = milliseconds < 0 ? "-" : format("%.2f s", milliseconds / 1000.0);
  return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') + text;
}

// The character as the report shows it: printable ASCII, else '?'.
std::string shown(const std::string& character) {
  std::string text;
  for (const char c : character) text += (c > ' ' && c < 127) ? c : '?';
  return text.empty() ? "?" : text.substr(0, 4);
}

}  // namespace

constexpr double kSparklineSpan = 10;

std::string sparkline(const std::vector<double>& accuracies, bool blocks) {
  static const char* const kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
  static const char kAscii[] = "._-=+*#@";
  if (accuracies.empty()) return {};
  const auto [low, high] = std::minmax_element(accuracies.begin(), accuracies.end());
  // Over at least kSparklineSpan points: days within a point of each other look alike.
  const double span = std::max(*high - *low, kSparklineSpan);
  // Centres the scale on the values, then keeps it within 0 to 100. For 80 and 84 the span is 10
  // and the base 77, giving levels 2 and 5. For 98 and 100 the base would be 94 but is held at 90,
  // giving levels 6 and 7.
  const double base = std::clamp((*low + *high) / 2 - span / 2, 0.0, 100 - span);
  std::string line;
  for (const double a : accuracies) {
    // Both sets have eight marks, so the level must stay within 0 to 7.
    const int level = std::clamp(static_cast<int>(std::lround((a - base) / span * 7)), 0, 7);
    // A block is several bytes in UTF-8 and is appended as a string, an ASCII mark as one char.
    line += blocks ? std::string(kBlocks[level]) : std::string(1, kAscii[level]);
  }
  return line;
}

std::string progressReport(const ProgressSummary& summary, const ReportStyle& style, int sinceDays) {
  std::string out;
  const auto heading = [&](const std::string& text) { out += style.heading + text + style.reset + "\n"; };
  const std::string over = sinceDays > 0 ? format("in the last %d days", sinceDays) : std::string("in all");
  out += format("%lld %s in %lld %s %s, %.0f%% right.\n", static_cast<long long>(summary.answers),
                summary.answers == 1 ? "first answer" : "first answers", static_cast<long long>(summary.runs),
                summary.runs == 1 ? "run" : "runs", over.c_str(), percent(summary.hits, summary.answers));
  out += summary.notCounted == 1
             ? std::string("Accuracy counts first answers: 1 repetition or answer after Tab not counted.\n")
             : format("Accuracy counts first answers: %lld repetitions and answers after Tab not counted.\n",
                      static_cast<long long>(summary.notCounted));
  if (summary.airRuns > 0) {
    // Clean figures are what remains after the band runs. With 100 answers and 80 hits, of which
    // 40 answers and 25 hits were on the air, clean is 55 of 60, shown as 92%.
    const std::int64_t cleanAnswers = summary.answers - summary.airAnswers;
    const std::string clean = cleanAnswers > 0 ? format("clean: %.0f%% right.",
                                                        percent(summary.hits - summary.airHits, cleanAnswers))
                                               : std::string("no clean runs.");
    out += format("On the air (band conditions): %lld %s, %.0f%% right; ",
                  static_cast<long long>(summary.airRuns), summary.airRuns == 1 ? "run" : "runs",
                  percent(summary.airHits, summary.airAnswers)) +
           clean + "\n";
  }
  out += "\n";
  // Over a few days "last 7 days" repeats "accuracy", and no trend can be told.
  const bool recentColumns = sinceDays == 0 || sinceDays > kRecentDays;
  heading("Characters, weakest first");
  // Each heading with its two leading spaces is as wide as the field under it: 9 for answers, 10
  // for accuracy, 9 for the last 50, 13 for the last 7 days and for the median, 7 for the trend.
  // Change a heading and its field together.
  out += recentColumns ? "  char  answers  accuracy  last 50  last 7 days  median time  trend\n"
                       : "  char  answers  accuracy  last 50  median time\n";
  for (const CharacterProgress& c : summary.characters) {
    std::string line = "  " + shown(c.character);
    // Two spaces and the at most four characters of shown() fit these six columns, so nothing is
    // cut off.
    line.resize(6, ' ');
    line += format("%9lld", static_cast<long long>(c.answers));
    line += accuracyField(c.hits, c.answers, 10, style);
    line += accuracyField(c.last.hits, c.last.answers, 9, style);
    if (recentColumns) line += accuracyField(c.recentHits, c.recentAnswers, 13, style);
    line += timeField(c.recentMedianMs, 13);
    // Without the recent columns there is no trend heading either, so not even the dash is added.
    if (!recentColumns) {
    } else if (c.trendKnown) {
      // Rounded first: a change that rounds to nothing is 0, never "-0".
      const long points = std::lround(c.trendPoints);
      const std::string trend = points == 0 ? "0" : format("%+ld", points);
      line += coloured(trend, 7, points > 0 ? style.good : points < 0 ? style.poor : "", style);
    } else {
      line += coloured("-", 7, "", style);
    }
    out += line + "\n";
  }
  if (!summary.confusions.empty()) {
    out += "\n";
    heading("Most frequent confusions (sent heard as typed: times)");
    std::string line;
    for (const Confusion& c : summary.confusions) {
      std::string cell = shown(c.sent) + " heard as " + shown(c.typed) + ": " + std::to_string(c.count);
      cell.resize(std::max<size_t>(cell.size(), 24), ' ');
      // Cells padded to 24 go three to a line: with the indent the line grows to 26, 50 and 74,
      // and a fourth would make 98.
      if (line.size() + cell.size() > 78) {
        // Drops the padding of the last cell, so no line ends in spaces.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "  " : "") + cell;
    }
    // The line holds at least one cell here, because each flush in the loop is followed by an
    // append.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += "\n";
  // Index of the first day shown: with 20 days kept it is 6, and days 6 to 19 are listed.
  const size_t first = summary.days.size() > kReportDays ? summary.days.size() - kReportDays : 0;
  const std::size_t shownDays = summary.days.size() - first;
  heading(shownDays == 1 ? std::string("Practice days (the last one)")
                         : format("Practice days (the last %zu)", shownDays));
  out += "  day             runs  answers  accuracy  median time  wpm\n";
  std::vector<double> accuracies;
  size_t fewDays = 0;
  for (size_t i = first; i < summary.days.size(); ++i) {
    const DayProgress& d = summary.days[i];
    std::string line = "  " + dayText(d.day, true);
    line += format("%6lld%9lld", static_cast<long long>(d.runs), static_cast<long long>(d.answers));
    line += accuracyField(d.hits, d.answers, 10, style);
    line += timeField(d.medianMs, 13);
    line += format("%5.0f", d.elementRate);
    out += line + "\n";
    // A day of a handful of answers says little, and would flatten the others' line.
    if (d.answers >= kSparklineDayAnswers) {
      accuracies.push_back(percent(d.hits, d.answers));
    } else {
      ++fewDays;
    }
  }
  const std::string few =
      fewDays == 0   ? ""
      : fewDays == 1 ? format("  (1 day under %d answers left out)", kSparklineDayAnswers)
                     : format("  (%zu days under %d answers left out)", fewDays, kSparklineDayAnswers);
  // minmax_element below needs at least one value. The count of days left out is not printed here,
  // as this message already covers them.
  if (accuracies.empty()) {
    out += "\n  accuracy: no day with " + std::to_string(kSparklineDayAnswers) + " answers yet\n";
    return out;
  }
  const auto [low, high] = std::minmax_element(accuracies.begin(), accuracies.end());
  // Compared as rounded, so that 89.6 and 90.3 give "90%" and not "90% to 90%".
  const std::string range = std::lround(*low) == std::lround(*high)
                                ? format("  %.0f%%", *low)
                                : format("  %.0f%% to %.0f%%", *low, *high);
  out += "\n  accuracy " + sparkline(accuracies, style.blocks) + range +
         (accuracies.size() > 1 ? ", oldest first" : "") + "\n";
  if (!few.empty()) out += few + "\n";
  return out;
}

std::string noAnswersReport(const std::string& file, int sinceDays) {
  std::string out = sinceDays > 0 ? format("No answers kept in the last %d days in", sinceDays)
                                  : std::string("No answers kept yet in");
  // The path is appended outside format(), whose buffer would cut a long one.
  out += "\n  " + file + "\n";
  out +=
      "Answers are kept as you practise with keyboard response on: start ditdah1,\n"
      "press K, K again to turn it on, Esc, then E, and type each character you hear.\n"
      "Or start a Koch course: ditdah1 --course\n";
  return out;
}

}  // namespace practice::progress
