#pragma once
// The SQLite calls the preference store and its file checks share: error codes and their
// meaning, one-line messages, and reading and binding values with their storage class.
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sqlite/sqlite_preferences.hpp"

namespace engine::sqlite::detail {

using Value = SqlitePreferenceStore::Value;

// Opening may wait a moment for the prefs command or another program reading the file.
inline constexpr int kOpenBusyTimeoutMs = 2000;

struct Failure {
  int code = SQLITE_OK;
  std::string message;
  /// The file itself is the problem (not a database, corrupt, someone else's tables), as
  /// opposed to the folder, permissions or a lock.
  bool fileUnusable = false;
  int systemErrno = 0;  ///< the operating system's error behind it, when there was one
};

/// The file itself is damaged or not a database: SQLite's code says so.
bool IsUnusableCode(int code);
/// Another connection holds the lock the call needed.
bool IsBusyCode(int code);
/// A write refused for want of room: SQLite's own code, or an I/O error whose cause was the disk.
bool IsFullCode(int code, int systemErrno);

/// Log lines are one line each: a report of several lines (SQLite's integrity check) is joined.
std::string OneLine(std::string_view text, std::size_t maxChars = 240);

Failure FailureOf(sqlite3* db, int code);
std::optional<Failure> Exec(sqlite3* db, const char* sql);
/// The first column of the first `maxRows` rows of a query, joined with newlines.
std::optional<Failure> QueryText(sqlite3* db, const char* sql, std::string& out, int maxRows = 1);

/// Resets a statement and its bindings when leaving the operation that used it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

int BindKey(sqlite3_stmt* stmt, int index, std::string_view key);
int BindValue(sqlite3_stmt* stmt, int index, const Value& v);
std::string ColumnBytes(sqlite3_stmt* stmt, int col, bool asText);
Value ColumnValue(sqlite3_stmt* stmt, int col);

/// The entry a listing shows; nothing for NULL, which no store of ours holds.
std::optional<PreferenceStore::Entry> EntryOf(std::string key, const Value& v);

void CloseDb(sqlite3* db);

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix);

}  // namespace engine::sqlite::detail
