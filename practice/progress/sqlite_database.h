#pragma once
// A thin owner of SQLite's C handles: the connection and its prepared statements, each closed
// once, and SQLite's failures as exceptions that carry its own words. Values are only ever
// bound, never written into the SQL.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace practice::progress {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message, int systemError = 0)
      : std::runtime_error(message), code_(code), systemError_(systemError) {}
  int code() const { return code_; }
  int systemError() const { return systemError_; }  // the errno behind it, 0 when none
  // The file is not a database, or a damaged one.
  bool damaged() const { return (code_ & 0xff) == SQLITE_NOTADB || (code_ & 0xff) == SQLITE_CORRUPT; }
  bool busy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

 private:
  int code_;
  int systemError_;
};

class WaitBudget;

class Statement;

class Database {
 public:
  // flags: SQLITE_OPEN_READWRITE (optionally | SQLITE_OPEN_CREATE) or SQLITE_OPEN_READONLY, and
  // SQLITE_OPEN_URI where `path` is a URI.
  Database(const std::string& path, int flags);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void execute(const char* sql);          // statements without results or parameters
  std::int64_t integer(const char* sql);  // the first column of the first row
  void setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }
  // Waits for another program's lock drawn from `budget`, which must outlive the connection.
  void waitFrom(WaitBudget& budget);
  std::int64_t lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
  sqlite3* handle() const { return db_; }
  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  // true while a row is there to read; resets itself after the last row.
  bool step();
  // Runs a statement that returns no rows.
  void run() {
    while (step()) {
    }
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double real(int column) const { return sqlite3_column_double(statement_, column); }
  std::string_view text(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace practice::progress
