/*
 * Opens and migrates an existing database, then streams its answers joined with their runs into a
 * ProgressTally, which does all the counting. Rows must arrive newest first, because the tally
 * takes the first ones it sees of a character as its latest.
 */
#include "practice/progress/progress_reader.h"

#include <limits>

#include "practice/progress/progress_database.h"

namespace practice::progress {

std::unique_ptr<Database> openForReading(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  // Read-write because migrate may have to alter the tables; without the create flag a missing
  // file is not made.
  auto db = std::make_unique<Database>(file.string(), SQLITE_OPEN_READWRITE);
  db->setBusyTimeout(1000);
  db->integer("PRAGMA user_version");  // a file that is not a database fails here
  migrate(*db);
  return db;
}

ProgressSummary readProgress(Database& db, double now, int sinceDays) {
  // The lowest double lets every row through; 7 days give now minus 604800 seconds.
  const double from = sinceDays > 0 ? now - sinceDays * 86400.0 : std::numeric_limits<double>::lowest();
  Statement rows(db,
                 "SELECT a.answered, a.sent, a.hit, a.recognition_ms, a.run_id, r.element_rate"
                 " FROM answers a JOIN runs r ON r.id = a.run_id"
                 " WHERE a.answered >= ?1 ORDER BY a.answered DESC, a.id DESC");
  rows.bind(1, from);
  ProgressTally tally(now);
  AnswerRow row;
  while (rows.step()) {
    row.answered = rows.real(0);
    row.sent = rows.text(1);
    row.hit = rows.integer(2) != 0;
    row.recognitionMs = rows.integer(3);
    row.runId = rows.integer(4);
    row.elementRate = static_cast<int>(rows.integer(5));
    tally.add(row);
  }
  return tally.finish();
}

}  // namespace practice::progress
