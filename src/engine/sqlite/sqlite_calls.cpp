/*
 * Thin helpers over the SQLite C API that turn result codes into `Failure` records and move values
 * between statements and `Value` by storage class. Calls that succeed answer with an empty
 * optional, so callers test for a failure and pass it on. The message and system error are read
 * from the connection, so a failure has to be captured before another call on that connection
 * replaces them.
 */
#include "engine/sqlite/sqlite_calls.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "engine/number_text.hpp"

namespace engine::sqlite::detail {
namespace fs = std::filesystem;

namespace {

// SQLite stores doubles, so a float 0.1 is held as 0.10000000149011612; narrowing it first formats
// the float that was set. A finite value beyond the float range, such as 1e300, stays a double
// because it cannot be narrowed.
std::string FloatText(double d) {
  const bool fitsFloat = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
  return fitsFloat ? ShortestNumberText(static_cast<float>(d)) : ShortestNumberText(d);
}

}  // namespace

bool IsUnusableCode(int code) {
  // The low byte is the primary code; extended codes add detail above it. SQLITE_CORRUPT_VTAB is
  // 267, and 267 & 0xff gives 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool IsBusyCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// A write refused for want of room: SQLite's own code, or an I/O error whose cause was the disk.
bool IsFullCode(int code, int systemErrno) {
  return (code & 0xff) == SQLITE_FULL ||
         ((code & 0xff) == SQLITE_IOERR && (systemErrno == ENOSPC || systemErrno == EDQUOT));
}

/// Log lines are one line each: a report of several lines (SQLite's integrity check) is joined.
std::string OneLine(std::string_view text, std::size_t maxChars) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // Breaks are only noted here and written before the next character, so leading and trailing
      // ones vanish and a run counts once: "a\n\nb\n" becomes "a; b". The flag also guarantees
      // that `out.back()` below has a character to look at.
      space = !out.empty();
      continue;
    }
    if (space) out += out.back() == ';' ? " " : "; ";
    space = false;
    // Without the cast, UTF-8 bytes above 0x7f would be negative where char is signed and turn
    // into '?'.
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (out.size() > maxChars) {
    out.resize(maxChars);
    out += "...";
  }
  return out;
}

Failure FailureOf(sqlite3* db, int code) {
  Failure f;
  f.code = code;
  // Without a connection only the generic text for the code is available.
  f.message = OneLine(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  f.fileUnusable = IsUnusableCode(code);
  f.systemErrno = db ? sqlite3_system_errno(db) : 0;
  return f;
}

std::optional<Failure> Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  return std::nullopt;
}

/// The first column of the first `maxRows` rows of a query, joined with newlines.
std::optional<Failure> QueryText(sqlite3* db, const char* sql, std::string& out, int maxRows) {
  sqlite3_stmt* stmt = nullptr;
  out.clear();
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  // The row limit is tested before stepping, so no row past the last wanted one is fetched; `rc`
  // then still says SQLITE_ROW, which counts as success below.
  for (int row = 0; row < maxRows && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++row) {
    const auto* text = sqlite3_column_text(stmt, 0);
    if (row > 0) out += '\n';
    // The byte count is asked for after the text, since fetching the text may convert the column
    // and change its length.
    out.append(text ? reinterpret_cast<const char*>(text) : "",
               static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  std::optional<Failure> result;
  if (rc != SQLITE_OK) result = FailureOf(db, rc);
  sqlite3_finalize(stmt);
  return result;
}

int BindKey(sqlite3_stmt* stmt, int index, std::string_view key) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the key's memory may go away before the
  // statement runs.
  return sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

int BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return sqlite3_bind_int64(stmt, index, v.i);
    case SQLITE_FLOAT: return sqlite3_bind_double(stmt, index, v.d);
    case SQLITE_BLOB:
      return sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
    // Every other type is bound as text, SQLITE_NULL included, so a NULL has to be dealt with
    // before this call.
    default:
      return sqlite3_bind_text(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
  }
}

std::string ColumnBytes(sqlite3_stmt* stmt, int col, bool asText) {
  const void* p = asText ? static_cast<const void*>(sqlite3_column_text(stmt, col)) : sqlite3_column_blob(stmt, col);
  const int n = sqlite3_column_bytes(stmt, col);
  // SQLite returns a null pointer for an empty blob; that becomes an empty string. The explicit
  // length keeps embedded zero bytes.
  return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

Value ColumnValue(sqlite3_stmt* stmt, int col) {
  Value v;
  // The type is read first: fetching a column in another form may convert it, after which its
  // reported type means nothing.
  v.type = sqlite3_column_type(stmt, col);
  switch (v.type) {
    case SQLITE_INTEGER: v.i = sqlite3_column_int64(stmt, col); break;
    case SQLITE_FLOAT: v.d = sqlite3_column_double(stmt, col); break;
    case SQLITE_TEXT: v.bytes = ColumnBytes(stmt, col, true); break;
    case SQLITE_BLOB: v.bytes = ColumnBytes(stmt, col, false); break;
    default: break;
  }
  return v;
}

/// The entry a listing shows; nothing for NULL, which no store of ours holds.
std::optional<PreferenceStore::Entry> EntryOf(std::string key, const Value& v) {
  using Type = PreferenceStore::Type;
  switch (v.type) {
    case SQLITE_INTEGER: return PreferenceStore::Entry{std::move(key), Type::Int, std::to_string(v.i)};
    case SQLITE_FLOAT: return PreferenceStore::Entry{std::move(key), Type::Float, FloatText(v.d)};
    case SQLITE_TEXT: return PreferenceStore::Entry{std::move(key), Type::String, v.bytes};
    case SQLITE_BLOB: return PreferenceStore::Entry{std::move(key), Type::Bytes, v.bytes};
    default: return std::nullopt;
  }
}

void CloseDb(sqlite3* db) {
  // The v2 close tolerates statements not yet finalized: the connection lingers until the last of
  // them is.
  if (db) sqlite3_close_v2(db);
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  // `+=` extends the file name itself, "a.db" to "a.db-wal", where `/=` would name a file inside
  // it.
  out += std::string(suffix);
  return out;
}

}  // namespace engine::sqlite::detail
