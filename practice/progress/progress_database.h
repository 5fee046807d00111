#pragma once
// The progress database: its file, its schema and the schema's migrations. The schema's version
// is SQLite's user_version; each step of kMigrations brings a file one version up, so a file
// written by any earlier ditdah opens and is brought up to date in place.
//
//   runs     one row per practice run with answers: when, the rates, the tone, the source and
//            its characters (or the input file's name), the hits and misses so far
//   answers  one row per scored answer: its run, when, the character sent and the key typed,
//            hit, whether it answered a repetition, the Tab presses before it and the
//            recognition time in milliseconds
// Times are seconds since 1970 (UTC); practice days are the local calendar's.

#include <filesystem>
#include <memory>
#include <string>

#include "practice/progress/sqlite_database.h"

namespace practice::progress {

inline constexpr int kSchemaVersion = 2;

struct OpenedDatabase {
  std::unique_ptr<Database> db;
  std::filesystem::path movedAsideTo;  // where a damaged file went, else empty
};

// Opens the file in WAL mode (creating it and its folder when `create`) and migrates it. A file
// that is not a database, or a damaged one, is renamed to NAME.damaged-YYYY-MM-DD.sqlite beside
// it and a new one started. Throws SqliteError (or std::filesystem::filesystem_error).
OpenedDatabase openProgressDatabase(const std::filesystem::path& path, bool create);

// Brings the open database's schema to kSchemaVersion; a newer one is refused.
void migrate(Database& db);

// Where a damaged file goes on `date` (YYYY-MM-DD): free of any file already there.
std::filesystem::path asideName(const std::filesystem::path& path, const std::string& date);

}  // namespace practice::progress
