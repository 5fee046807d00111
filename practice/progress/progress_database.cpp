#include "practice/progress/progress_database.h"

#include <unistd.h>

#include <ctime>
#include <system_error>

#include "practice/progress/store_file.h"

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
    // 2 to 3: the band conditions of each run (older runs were all clean), and the settings.
    "ALTER TABLE runs ADD COLUMN band TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

// The log is cut back to this after each checkpoint.
constexpr const char* kJournalLimit = "PRAGMA journal_size_limit=1048576";

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::unique_ptr<Database> openForWriting(const std::filesystem::path& path, WaitBudget& budget) {
  prepareStoreFile(path, true);
  auto db = std::make_unique<Database>(path.string(), SQLITE_OPEN_READWRITE);
  db->waitFrom(budget);
  db->execute("PRAGMA foreign_keys=ON");
  // The first read of the file: a damaged one fails here. Turning a new file to WAL while another
  // program does the same fails at once with "locked" instead of waiting: a moment later the
  // other has finished. Both waits draw on the budget.
  for (;;) {
    try {
      db->execute("PRAGMA journal_mode=WAL");
      break;
    } catch (const SqliteError& error) {
      if (!error.busy() || !budget.wait()) throw;
    }
  }
  // In WAL mode a commit survives the process being killed without waiting for the disk.
  db->execute("PRAGMA synchronous=NORMAL");
  db->execute(kJournalLimit);
  migrate(*db);
  return db;
}

// A file URI for SQLite, with the characters a URI reserves escaped.
std::string fileUri(const std::filesystem::path& path, const char* query) {
  std::string uri = "file:";
  for (const char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

int schemaOf(Database& db) {
  const auto version = static_cast<int>(db.integer("PRAGMA user_version"));
  // Reading the schema: a file that is not a database fails here.
  db.integer("SELECT count(*) FROM sqlite_schema");
  if (version > kSchemaVersion) {
    throw SqliteError(SQLITE_ERROR,
                      "written by a newer ditdah (schema version " + std::to_string(version) + ")");
  }
  return version;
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

std::filesystem::path moveAside(const std::filesystem::path& path) {
  std::filesystem::path aside = asideName(path, today());
  std::filesystem::rename(path, aside);
  // Its journal belongs to it; the shared-memory index is rebuilt from nothing.
  std::error_code ignored;
  std::filesystem::path wal = path;
  wal += "-wal";
  if (std::filesystem::exists(wal)) std::filesystem::rename(wal, aside.string() + "-wal", ignored);
  std::filesystem::path shm = path;
  shm += "-shm";
  std::filesystem::remove(shm, ignored);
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

OpenedDatabase openProgressDatabase(const std::filesystem::path& path, WaitBudget& budget) {
  try {
    return {openForWriting(path, budget), {}};
  } catch (const SqliteError& error) {
    if (!error.damaged()) throw;
  }
  const std::filesystem::path aside = moveAside(path);
  return {openForWriting(path, budget), aside};
}

std::optional<ReadableDatabase> openForReading(const std::filesystem::path& file, WaitBudget& budget) {
  if (!prepareStoreFile(file, false)) return std::nullopt;
  // Without a log beside it the file is whole as it stands (every program that wrote it has
  // closed it, or has written nothing since): it is read as it is, and nothing is made beside
  // it. With a log, it is read with the log, as SQLite reads it, where the folder allows.
  std::filesystem::path wal = file;
  wal += "-wal";
  std::error_code ec;
  const bool logBeside = std::filesystem::exists(wal, ec);
  ReadableDatabase store;
  if (!logBeside) {
    try {
      store.db =
          std::make_unique<Database>(fileUri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      store.version = schemaOf(*store.db);
      return store;
    } catch (const SqliteError& error) {
      // A program that started writing just now: read it the way it is being written.
      if (!error.damaged()) throw;
    }
  }
  try {
    store.db = std::make_unique<Database>(file.string(), SQLITE_OPEN_READONLY);
    store.db->waitFrom(budget);
    store.version = schemaOf(*store.db);
    return store;
  } catch (const SqliteError& error) {
    // A log needs its shared-memory index beside it; where the folder does not let us make
    // one, nothing can be writing it either, and the file is read as it stands.
    const int primary = error.code() & 0xff;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY) throw;
  }
  store.db = std::make_unique<Database>(fileUri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  store.version = schemaOf(*store.db);
  return store;
}

std::string storedSetting(ReadableDatabase& store, const char* name) {
  if (store.version < 3) return {};
  Statement query(*store.db, "SELECT value FROM settings WHERE name = ?");
  query.bind(1, std::string_view(name));
  std::string value = query.step() ? std::string(query.text(0)) : std::string();
  while (query.step()) {
  }
  return value;
}

void storeSetting(Database& db, const char* name, const std::string& value) {
  Statement upsert(
      db, "INSERT INTO settings(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = ?2");
  upsert.bind(1, std::string_view(name)).bind(2, value).run();
}

}  // namespace practice::progress
