/*
 * Gathers answer rows into the report's figures in a single pass. add() must get the rows newest
 * first, because it takes the first kWindow answers of a character for its latest and the very
 * first for its last answered time. It keeps running counts, times and sets of run ids; finish()
 * turns these into medians, trends, run counts and sorted lists. finish() moves the summary out,
 * so it is called once, after the last row.
 */
#include "practice/progress/progress_summary.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace practice::progress {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int daysFromCivil(int year, int month, int day) {
  // January and February count as the end of the year before, which puts the leap day last. For
  // 1970-01-01 this gives year 1969, era 4, year of era 369, day of year 306 and day of era
  // 135080; 584388 + 135080 - 719468 is 0.
  if (month <= 2) --year;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

std::tm localTime(double seconds) {
  // floor rather than a cast alone, which would round times before 1970 up towards zero.
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm local{};
  localtime_r(&whole, &local);
  return local;
}

// The moment a local date's midnight falls (mktime normalises day overflow).
double localMidnight(std::tm date) {
  date.tm_hour = 0;
  date.tm_min = 0;
  date.tm_sec = 0;
  // Lets mktime work out whether summer time holds at midnight; the flag copied from the answer's
  // own time may differ on the day the clocks change.
  date.tm_isdst = -1;
  return static_cast<double>(std::mktime(&date));
}

}  // namespace

std::string dayText(int day, bool withWeekday) {
  // The civil date of a day number, at noon UTC so no zone moves it.
  const std::time_t noon = static_cast<std::time_t>(day) * 86400 + 43200;
  std::tm date{};
  gmtime_r(&noon, &date);
  char text[32];
  std::strftime(text, sizeof text, withWeekday ? "%Y-%m-%d %a" : "%Y-%m-%d", &date);
  return text;
}

void ProgressTally::add(const AnswerRow& row) {
  // Repetitions and answers after Tab add to this count and to nothing else.
  if (!row.firstAnswer) {
    ++summary_.notCounted;
    return;
  }
  if (!row.hit) ++confusions_[{row.sent, row.typed}];
  if (!(row.answered >= dayStart_ && row.answered < dayEnd_)) {
    // The local date is worked out again only when an answer falls outside the day of the one
    // before it.
    std::tm local = localTime(row.answered);
    day_ = daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    dayStart_ = localMidnight(local);
    // The end is the next local midnight, not 86400 seconds on, since a day with a clock change is
    // 23 or 25 hours long.
    ++local.tm_mday;
    dayEnd_ = localMidnight(local);
  }
  ++summary_.answers;
  summary_.hits += row.hit ? 1 : 0;
  runs_.insert(row.runId);
  if (row.onTheAir) {
    ++summary_.airAnswers;
    summary_.airHits += row.hit ? 1 : 0;
    airRuns_.insert(row.runId);
  }

  Character& c = characters_[row.sent];
  CharacterProgress& p = c.progress;
  if (p.answers == 0) p.lastAnswered = row.answered;
  ++p.answers;
  p.hits += row.hit ? 1 : 0;
  if (row.answered >= recentFrom_) {
    ++p.recentAnswers;
    p.recentHits += row.hit ? 1 : 0;
    c.recentTimes.add(row.recognitionMs);
  }
  if (p.last.answers < kWindow) {
    ++p.last.answers;
    p.last.hits += row.hit ? 1 : 0;
    c.lastTimes.push_back(row.recognitionMs);
  }

  Day& d = days_[day_];
  ++d.progress.answers;
  d.progress.hits += row.hit ? 1 : 0;
  d.runs.insert(row.runId);
  d.times.add(row.recognitionMs);
  d.rateSum += row.elementRate;

  WeekCell& cell = summary_.weeks[weekOf(day_)][row.sent];
  ++cell.answers;
  cell.hits += row.hit ? 1 : 0;
}

ProgressSummary ProgressTally::finish() {
  summary_.runs = static_cast<std::int64_t>(runs_.size());
  summary_.airRuns = static_cast<std::int64_t>(airRuns_.size());
  std::vector<RecentAnswers> recent;
  std::map<std::string, CharacterProgress> byCharacter;
  for (auto& [character, c] : characters_) {
    CharacterProgress p = c.progress;
    p.character = character;
    p.recentMedianMs = c.recentTimes.medianMs();
    // The lower middle: index 1 of 4 times, index 2 of 5. The list is not empty, as a character's
    // entry is made together with its first time.
    auto middle = c.lastTimes.begin() + static_cast<std::ptrdiff_t>((c.lastTimes.size() - 1) / 2);
    std::nth_element(c.lastTimes.begin(), middle, c.lastTimes.end());
    p.last.character = character;
    p.last.medianMs = static_cast<int>(*middle);
    // An answer stamped later than now, as after the clock was set back, counts as 0 idle days.
    p.last.idleDays = std::max(0.0, (now_ - p.lastAnswered) / 86400.0);
    // The trend compares recent answers with the older ones, not with all. With 9 of 10 right
    // recently and 30 of 40 before, it is 90 - 75 = 15 points; with either side empty it stays
    // unknown.
    const std::int64_t olderAnswers = p.answers - p.recentAnswers;
    if (p.recentAnswers > 0 && olderAnswers > 0) {
      p.trendKnown = true;
      p.trendPoints =
          100.0 * (static_cast<double>(p.recentHits) / static_cast<double>(p.recentAnswers) -
                   static_cast<double>(p.hits - p.recentHits) / static_cast<double>(olderAnswers));
    }
    recent.push_back(p.last);
    byCharacter.emplace(character, std::move(p));
  }
  for (const RecentAnswers& r : weakestFirst(std::move(recent))) {
    summary_.characters.push_back(std::move(byCharacter.at(r.character)));
  }
  for (auto& [day, d] : days_) {
    DayProgress p = d.progress;
    p.day = day;
    p.runs = static_cast<std::int64_t>(d.runs.size());
    p.medianMs = d.times.medianMs();
    // Weighted by answers, not by runs: 30 answers at 20 and 10 at 24 average 21.
    p.elementRate = d.rateSum / static_cast<double>(p.answers);
    summary_.days.push_back(p);
  }
  for (const auto& [pair, n] : confusions_) summary_.confusions.push_back({pair.first, pair.second, n});
  std::stable_sort(summary_.confusions.begin(), summary_.confusions.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  if (summary_.confusions.size() > kMostConfusions) summary_.confusions.resize(kMostConfusions);
  return std::move(summary_);
}

}  // namespace practice::progress
