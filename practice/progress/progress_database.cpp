#include "practice/progress/progress_database.h"

#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>

namespace practice::progress {

namespace {

// kMigrations[v] brings version v to v + 1.
constexpr const char* kMigrations[] = {
    // 0 to 1: the first schema.
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, started REAL NOT NULL, ended REAL,"
    " element_rate INTEGER NOT NULL, pause_rate INTEGER NOT NULL, tone INTEGER NOT NULL,"
    " source TEXT NOT NULL, characters TEXT NOT NULL,"
    " hits INTEGER NOT NULL DEFAULT 0, misses INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE answers(id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id),"
    " answered REAL NOT NULL, sent TEXT NOT NULL, typed TEXT NOT NULL, hit INTEGER NOT NULL,"
    " repetition INTEGER NOT NULL, recognition_ms INTEGER NOT NULL);"
    "CREATE INDEX answers_by_time ON answers(answered);",
    // 1 to 2: the Tab presses before each answer (none known for older answers).
    "ALTER TABLE answers ADD COLUMN tab_presses INTEGER NOT NULL DEFAULT 0;",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::unique_ptr<Database> openAndMigrateOnce(const std::filesystem::path& path, bool create) {
  auto db =
      std::make_unique<Database>(path.string(), SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
  // Two programs may write at once; each commit is short, so the other waits only briefly.
  db->setBusyTimeout(250);
  db->execute("PRAGMA journal_mode=WAL");  // the first read of the file: a damaged one fails here
  // In WAL mode a commit survives the process being killed without waiting for the disk.
  db->execute("PRAGMA synchronous=NORMAL");
  migrate(*db);
  return db;
}

// Turning a new file to WAL while another program does the same fails at once with "locked"
// instead of waiting: a moment later the other has finished.
std::unique_ptr<Database> openAndMigrate(const std::filesystem::path& path, bool create) {
  for (int attempt = 1;; ++attempt) {
    try {
      return openAndMigrateOnce(path, create);
    } catch (const SqliteError& error) {
      if (!error.busy() || attempt == 50) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::filesystem::path asideName(const std::filesystem::path& path, const std::string& date) {
  const std::string stem = path.stem().string() + ".damaged-" + date;
  std::filesystem::path aside = path.parent_path() / (stem + ".sqlite");
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    aside = path.parent_path() / (stem + "-" + std::to_string(n) + ".sqlite");
  }
  return aside;
}

void migrate(Database& db) {
  const std::int64_t version = db.integer("PRAGMA user_version");
  if (version > kSchemaVersion) {
    throw SqliteError(SQLITE_ERROR,
                      "written by a newer ditdah (schema version " + std::to_string(version) + ")");
  }
  if (version == kSchemaVersion) return;
  db.execute("BEGIN IMMEDIATE");
  try {
    // Another program may have migrated it while this one waited for the lock.
    for (auto v = db.integer("PRAGMA user_version"); v < kSchemaVersion; ++v) {
      db.execute(kMigrations[v]);
    }
    db.execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    db.execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

OpenedDatabase openProgressDatabase(const std::filesystem::path& path, bool create) {
  if (create && path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  try {
    return {openAndMigrate(path, create), {}};
  } catch (const SqliteError& error) {
    if (!error.damaged()) throw;
  }
  const std::filesystem::path aside = asideName(path, today());
  std::filesystem::rename(path, aside);
  // Its journal belongs to it; the shared-memory index is rebuilt from nothing.
  std::error_code ignored;
  std::filesystem::path wal = path;
  wal += "-wal";
  if (std::filesystem::exists(wal)) std::filesystem::rename(wal, aside.string() + "-wal", ignored);
  std::filesystem::path shm = path;
  shm += "-shm";
  std::filesystem::remove(shm, ignored);
  return {openAndMigrate(path, true), aside};
}

}  // namespace practice::progress
