#pragma once
// What the answers kept say, gathered in one pass over them, newest first: per character, per
// practice day and per character and week. Its memory grows with characters and days, never
// with answers.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "practice/progress/median_counter.h"
#include "practice/progress/weakest_characters.h"

namespace practice::progress {

inline constexpr int kRecentDays = 7;

struct AnswerRow {
  double answered = 0;  // seconds since 1970
  std::string sent;
  std::string typed;
  bool hit = false;
  // A repetition after a miss, or an answer after Tab: kept, but not a first answer.
  bool firstAnswer = true;
  bool onTheAir = false;  // its run had band conditions
  std::int64_t recognitionMs = 0;
  std::int64_t runId = 0;
  int elementRate = 0;
};

struct CharacterProgress {
  std::string character;
  std::int64_t answers = 0;  // every answer gathered
  std::int64_t hits = 0;
  std::int64_t recentAnswers = 0;  // of the last kRecentDays days
  std::int64_t recentHits = 0;
  int recentMedianMs = -1;
  RecentAnswers last;       // its last kWindow answers, for the weakness
  double lastAnswered = 0;  // seconds since 1970
  // Accuracy of the last kRecentDays days minus that of the answers before, in points; absent
  // (trendKnown false) without answers on both sides.
  bool trendKnown = false;
  double trendPoints = 0;
};

struct DayProgress {
  int day = 0;  // days since 1970-01-01 on the local calendar
  std::int64_t runs = 0;
  std::int64_t answers = 0;
  std::int64_t hits = 0;
  int medianMs = -1;
  double elementRate = 0;  // the answers' mean
};

struct WeekCell {
  std::int64_t answers = 0;
  std::int64_t hits = 0;
};

// A character sent that was answered with another: "H heard as 5: 12".
struct Confusion {
  std::string sent;
  std::string typed;
  std::int64_t count = 0;
};
inline constexpr size_t kMostConfusions = 10;

struct ProgressSummary {
  // First answers only: repetitions after a miss and answers after Tab are counted apart.
  std::int64_t answers = 0;
  std::int64_t notCounted = 0;
  std::int64_t hits = 0;
  std::int64_t runs = 0;
  // The first answers of runs with band conditions, apart.
  std::int64_t airAnswers = 0;
  std::int64_t airHits = 0;
  std::int64_t airRuns = 0;
  std::vector<CharacterProgress> characters;  // weakest first
  std::vector<DayProgress> days;              // oldest first, every practice day gathered
  // week (days since 1970 of its Monday, local calendar) -> character -> cell
  std::map<int, std::map<std::string, WeekCell>> weeks;
  std::vector<Confusion> confusions;  // the most frequent first, at most kMostConfusions
};

// "2026-12-25" of a day; with the weekday, "2026-12-25 Fri".
std::string dayText(int day, bool withWeekday = false);
inline int weekOf(int day) { return day - ((day + 3) % 7 + 7) % 7; }  // 1970-01-01 was a Thursday

class ProgressTally {
 public:
  // `now`: the moment the last kRecentDays days end.
  explicit ProgressTally(double now) : recentFrom_(now - kRecentDays * 86400.0), now_(now) {}
  // Rows newest first.
  void add(const AnswerRow& row);
  ProgressSummary finish();

 private:
  struct Character {
    CharacterProgress progress;
    MedianCounter recentTimes;
    std::vector<std::int64_t> lastTimes;
  };
  struct Day {
    DayProgress progress;
    std::set<std::int64_t> runs;
    MedianCounter times;
    double rateSum = 0;
  };
  double recentFrom_;
  std::map<std::string, Character> characters_;
  std::map<int, Day> days_;
  std::set<std::int64_t> runs_;
  std::set<std::int64_t> airRuns_;
  std::map<std::pair<std::string, std::string>, std::int64_t> confusions_;
  double now_;
  ProgressSummary summary_;
  double dayStart_ = 1;  // the local day of rows in [dayStart_, dayEnd_) is day_
  double dayEnd_ = 0;
  int day_ = 0;
};

}  // namespace practice::progress
