#pragma once
// The progress database: its file, its schema and the schema's migrations. The schema's version
// is SQLite's user_version; each step of kMigrations brings a file one version up, so a file
// written by any earlier ditdah opens and is brought up to date in place when answers are
// written to it (reading never changes it).
//
//   runs      one row per practice run with answers: when, the rates, the tone, the source (GROUP,
//             RANDOM, FILE, KEYBOARD, or WEAK and COURSE for the groups those options chose) and
//             its characters (or the input file's name), the hits and misses so far, and the band
//             conditions as given on the command line ("" for a clean run)
//   answers   one row per scored answer: its run, when, the character sent and the key typed,
//             hit, whether it answered a repetition, the Tab presses before it and the
//             recognition time in milliseconds
//   settings  the learner's choices kept between runs: "course order"
// Times are seconds since 1970 (UTC); practice days are the local calendar's.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "practice/progress/sqlite_database.h"
#include "practice/progress/wait_budget.h"

namespace practice::progress {

inline constexpr int kSchemaVersion = 3;

struct OpenedDatabase {
  std::unique_ptr<Database> db;
  std::filesystem::path movedAsideTo;  // where a damaged file went, else empty
};

// Opens the file for writing in WAL mode (creating it and its folders), foreign keys on, the
// log's size bounded, and migrates it; every wait for a lock draws on `budget`. A file that is
// not a database, or a damaged one, is moved aside (moveAside) and a new one started. Throws
// SqliteError or StoreFileError.
OpenedDatabase openProgressDatabase(const std::filesystem::path& path, WaitBudget& budget);

// Brings the open database's schema to kSchemaVersion; a newer one is refused.
void migrate(Database& db);

// Where a damaged file goes on `date` (YYYY-MM-DD): free of any file already there.
std::filesystem::path asideName(const std::filesystem::path& path, const std::string& date);

// Renames a damaged file to NAME.damaged-YYYY-MM-DD.sqlite beside it, its log along with it;
// returns the new name. Throws std::filesystem::filesystem_error.
std::filesystem::path moveAside(const std::filesystem::path& path);

// A file opened for reading only: no migration, no journal, nothing written beside it.
struct ReadableDatabase {
  std::unique_ptr<Database> db;
  int version = 0;  // its schema, which may be older than ours
};

// Nothing when there is no file. Throws SqliteError or StoreFileError for one that cannot be read.
std::optional<ReadableDatabase> openForReading(const std::filesystem::path& file, WaitBudget& budget);

// The learner's own course order kept in the file, "" when none.
std::string storedSetting(ReadableDatabase& store, const char* name);
// Keeps a setting (the file opened for writing).
void storeSetting(Database& db, const char* name, const std::string& value);

}  // namespace practice::progress
