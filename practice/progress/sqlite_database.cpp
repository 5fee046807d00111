/*
 * Turns SQLite's failure codes into thrown SqliteErrors. A Statement is prepared on a Database,
 * takes its parameters through bind and is stepped until step answers false, which leaves it ready
 * to run again with the same bindings. It keeps a reference to its Database, so it must be
 * destroyed first.
 */
#include "practice/progress/sqlite_database.h"

#include "practice/progress/wait_budget.h"

namespace practice::progress {

Database::Database(const std::string& path, int flags) {
  const int code =
      sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still leaves a handle, which holds the message and errno: both are
    // copied before the close. The close is needed here because a constructor that throws gets no
    // destructor call.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(code, message, systemError);
  }
  // From here codes carry detail above the low byte, hence the 0xff masks in SqliteError:
  // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY.
  sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() { sqlite3_close(db_); }

void Database::fail(int code) const {
  throw SqliteError(code, sqlite3_errmsg(db_), sqlite3_system_errno(db_));
}

void Database::waitFrom(WaitBudget& budget) { sqlite3_busy_handler(db_, WaitBudget::busyHandler, &budget); }

void Database::execute(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

std::int64_t Database::integer(const char* sql) {
  Statement statement(*this, sql);
  const std::int64_t value = statement.step() ? statement.integer(0) : 0;
  while (statement.step()) {
  }
  return value;
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (code != SQLITE_OK) db.fail(code);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(statement_, index, value);
  if (code != SQLITE_OK) db_.fail(code);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  const int code = sqlite3_bind_double(statement_, index, value);
  if (code != SQLITE_OK) db_.fail(code);
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` need not live until the step.
  const int code =
      sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) db_.fail(code);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  // Reset after a failure too, so the statement does not stay active; sqlite3_reset reports the
  // same error again, so fail still finds its message.
  sqlite3_reset(statement_);
  if (code != SQLITE_DONE) db_.fail(code);
  return false;
}

// The view points into SQLite's memory and ends with the next step or the statement; NULL reads as
// empty.
std::string_view Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(statement_, column);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace practice::progress
