#pragma once
// The answers kept, read back for the report, the chart and --weak.

#include <filesystem>
#include <memory>

#include "practice/progress/progress_summary.h"
#include "practice/progress/sqlite_database.h"

namespace practice::progress {

// Opens an existing progress file for reading (bringing an older schema up to date); nothing
// when there is no file. Throws SqliteError for a file it cannot read.
std::unique_ptr<Database> openForReading(const std::filesystem::path& file);

// The answers of the last `sinceDays` days before `now` (every answer when 0), in one pass.
ProgressSummary readProgress(Database& db, double now, int sinceDays);

}  // namespace practice::progress
