#pragma once
// The progress report as text: the characters answered, weakest first, with their accuracy
// over everything gathered, over their last 50 answers (what orders them) and over the last 7 days, the
// median recognition time of those days and a trend (the last two left out when the report covers
// no more than those days); the most frequent confusions; then the last 14 practice days and an
// accuracy sparkline. Every figure counts first answers only. Every line is narrower than 80
// columns.

#include <string>

#include "practice/progress/progress_summary.h"
#include "practice/progress/report_style.h"

namespace practice::progress {

inline constexpr int kReportDays = 14;
// Days with fewer first answers are left out of the sparkline (and said to be).
inline constexpr int kSparklineDayAnswers = 20;

// `sinceDays`: how far back the answers were gathered (0: all of them).
std::string progressReport(const ProgressSummary& summary, const ReportStyle& style, int sinceDays);

// What to say when no answers are kept (yet), for the file `file`.
std::string noAnswersReport(const std::string& file, int sinceDays);

// The sparkline of accuracies (0 to 100), one mark per value, scaled from the lowest to the highest.
std::string sparkline(const std::vector<double>& accuracies, bool blocks);

}  // namespace practice::progress
