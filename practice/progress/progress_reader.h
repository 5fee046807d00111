#pragma once
// The answers kept, read back for the report, the chart, --weak and the course.

#include "practice/progress/progress_database.h"
#include "practice/progress/progress_summary.h"

namespace practice::progress {

// The answers of the last `sinceDays` days before `now` (every answer when 0), in one pass; a
// file of an older schema is read as it is.
ProgressSummary readProgress(ReadableDatabase& store, double now, int sinceDays);

}  // namespace practice::progress
