/*
 * Runs one query over the answers joined to their runs and feeds each row to a ProgressTally,
 * whose finish() gives the summary.
 */
#include "practice/progress/progress_reader.h"

#include <limits>
#include <string>

namespace practice::progress {

ProgressSummary readProgress(ReadableDatabase& store, double now, int sinceDays) {
  // Days here are spans of 86400 seconds back from now, not calendar days: 7 gives now - 604800.
  const double from = sinceDays > 0 ? now - sinceDays * 86400.0 : std::numeric_limits<double>::lowest();
  // The first schema kept no Tab presses.
  const std::string tabs = store.version >= 2 ? "a.tab_presses" : "0";
  // Runs before the band conditions were kept were clean.
  const std::string band = store.version >= 3 ? "r.band" : "''";
  // The tally needs the newest answers first, as it takes the first ones it meets of a character
  // for the latest. The id settles the order of equal times.
  const std::string sql =
      "SELECT a.answered, a.sent, a.typed, a.hit, a.recognition_ms, a.run_id, r.element_rate,"
      " a.repetition = 0 AND " +
      tabs + " = 0, " + band +
      " <> ''"
      " FROM answers a JOIN runs r ON r.id = a.run_id"
      " WHERE a.answered >= ?1 ORDER BY a.answered DESC, a.id DESC";
  Statement rows(*store.db, sql);
  rows.bind(1, from);
  ProgressTally tally(now);
  AnswerRow row;
  while (rows.step()) {
    row.answered = rows.real(0);
    row.sent = rows.text(1);
    row.typed = rows.text(2);
    row.hit = rows.integer(3) != 0;
    row.recognitionMs = rows.integer(4);
    row.runId = rows.integer(5);
    row.elementRate = static_cast<int>(rows.integer(6));
    row.firstAnswer = rows.integer(7) != 0;
    row.onTheAir = rows.integer(8) != 0;
    tally.add(row);
  }
  return tally.finish();
}

}  // namespace practice::progress
