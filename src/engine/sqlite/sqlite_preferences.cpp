#include "engine/sqlite/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// STRICT with an ANY column keeps each value in the storage class it was written with, so the
// type of a key is the type of its value: an integer never reads back as text or the reverse.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value ANY NOT NULL"
    ") STRICT, WITHOUT ROWID";

// Enough for another copy of the game (or the prefs command) holding the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

struct Failure {
  int code = SQLITE_OK;
  std::string message;
  /// The file itself is the problem (not a database, corrupt, someone else's tables), as
  /// opposed to the folder, permissions or a lock.
  bool fileUnusable = false;
};

bool IsUnusableCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Failure FailureOf(sqlite3* db, int code) {
  Failure f;
  f.code = code;
  f.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  f.fileUnusable = IsUnusableCode(code);
  return f;
}

std::optional<Failure> Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  return std::nullopt;
}

/// The first column of the first row of a one-row query.
std::optional<Failure> QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    out.assign(text ? reinterpret_cast<const char*>(text) : "",
               static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    out.clear();
    rc = SQLITE_OK;
  }
  std::optional<Failure> result;
  if (rc != SQLITE_OK) result = FailureOf(db, rc);
  sqlite3_finalize(stmt);
  return result;
}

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

int BindKey(sqlite3_stmt* stmt, std::string_view key) {
  return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

std::string FloatText(double d) {
  char buf[64];
  const bool fitsFloat = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
  const auto res = fitsFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                             : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

void CloseDb(sqlite3* db) {
  if (db) sqlite3_close_v2(db);
}

std::string Quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s.append(1, '"').append(key).append(1, '"');
  return s;
}

}  // namespace

/// Opening and checking a connection, shared by the three ways to open a store.
struct SqliteOpener {
  sqlite3* db = nullptr;
  SqlitePreferenceStore::Statements st;

  ~SqliteOpener() { Release(); }

  void Release() {
    for (sqlite3_stmt* s : {st.has, st.get, st.set, st.list}) sqlite3_finalize(s);
    st = {};
    CloseDb(db);
    db = nullptr;
  }

  std::optional<Failure> Prepare(const char* sql, sqlite3_stmt** out) {
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    if (rc == SQLITE_OK) return std::nullopt;
    Failure f = FailureOf(db, rc);
    // A table of ours with other columns, or someone else's database: not a store we can use.
    f.fileUnusable = f.fileUnusable || (rc & 0xff) == SQLITE_ERROR;
    return f;
  }

  std::optional<Failure> PrepareAll(bool readOnly) {
    if (auto f = Prepare("SELECT 1 FROM prefs WHERE key = ?1", &st.has)) return f;
    if (auto f = Prepare("SELECT value FROM prefs WHERE key = ?1", &st.get)) return f;
    if (auto f = Prepare("SELECT key, value FROM prefs ORDER BY key", &st.list)) return f;
    if (readOnly) return std::nullopt;
    return Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2)"
                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   &st.set);
  }

  std::optional<Failure> Connect(const std::string& name, bool readOnly) {
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      Failure f = FailureOf(db, rc);
      Release();
      return f;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string answer;
    // The first read of the file: a file that is not a database fails here.
    if (auto f = QueryText(db, "PRAGMA quick_check", answer)) return f;
    if (answer != "ok") return Failure{SQLITE_CORRUPT, "integrity check: " + answer, true};
    // Our table, or no table at all (a new file). Anything else belongs to something else.
    if (auto f = QueryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                           answer))
      return f;
    const bool hasTable = answer != "0";
    std::string tables;
    if (auto f = QueryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", tables)) return f;
    if (!hasTable && tables != "0") return Failure{SQLITE_ERROR, "holds other tables, not preferences", true};
    if (!hasTable && readOnly) return Failure{SQLITE_ERROR, "no preference table", true};
    // An existing table must take our statements before anything is written: a file that is
    // not ours is moved aside exactly as it was found.
    if (hasTable) {
      if (auto f = PrepareAll(readOnly)) return f;
    }
    if (!readOnly) {
      // WAL: one sync per set instead of two, and the prefs command can read while the game
      // writes. FULL syncs the log at every commit, so a set outlives a crash of the machine too.
      if (auto f = QueryText(db, "PRAGMA journal_mode=WAL", answer)) return f;
      if (auto f = Exec(db, "PRAGMA synchronous=FULL")) return f;
      if (auto f = Exec(db, kCreateTable)) return f;
    }
    if (!hasTable) {
      if (auto f = PrepareAll(readOnly)) return f;
    }
    return std::nullopt;
  }

  std::unique_ptr<SqlitePreferenceStore> Take(fs::path path, bool persistent, bool readOnly) {
    std::unique_ptr<SqlitePreferenceStore> store(
        new SqlitePreferenceStore(db, st, std::move(path), persistent, readOnly));
    db = nullptr;
    st = {};
    return store;
  }
};

namespace {

/// "<file>.damaged", or the first "<file>.damaged.N" not taken: an earlier damaged file is
/// kept too.
std::optional<fs::path> FreeDamagedName(const fs::path& file) {
  std::error_code ec;
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate = file;
    candidate += n == 0 ? ".damaged" : ".damaged." + std::to_string(n);
    fs::path wal = candidate;
    wal += "-wal";
    if (!fs::exists(fs::symlink_status(candidate, ec)) && !fs::exists(fs::symlink_status(wal, ec)))
      return candidate;
  }
  return std::nullopt;
}

/// Moves the file and its log companions aside; the error text when that failed.
std::optional<std::string> MoveAside(const fs::path& file, fs::path& movedTo) {
  std::optional<fs::path> target = FreeDamagedName(file);
  if (!target) return "too many damaged copies already";
  std::error_code ec;
  fs::rename(file, *target, ec);
  if (ec) return ec.message();
  movedTo = *target;
  // Unsaved commits of the damaged file live in its -wal: keep them with it, under the name
  // SQLite looks for, so the pair can still be opened and read.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path from = file, to = *target;
    from += suffix;
    to += suffix;
    if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
  }
  return std::nullopt;
}

std::unique_ptr<SqlitePreferenceStore> InMemory(SqliteOpener& opener, const fs::path& file) {
  opener.Release();
  if (auto f = opener.Connect(":memory:", false)) {
    // Only with no memory left. The game still starts; every read answers its default.
    Log("Preferences: cannot even start a store in memory (" + f->message + "); nothing is kept");
    opener.Release();
  }
  return opener.Take(file, false, false);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, Statements st, fs::path path,
                                             bool persistent, bool readOnly)
    : db_(db), st_(st), path_(std::move(path)), persistent_(persistent), readOnly_(readOnly) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  for (sqlite3_stmt* s : {st_.has, st_.get, st_.set, st_.list}) sqlite3_finalize(s);
  CloseDb(db_);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenInFolder(const fs::path& dataDir) {
  return Open(dataDir / std::string(kPreferenceFileName));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file) {
  SqliteOpener opener;
  const std::string where = file.string();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    Log("Preferences: cannot create the folder " + file.parent_path().string() + " (" +
        ec.message() + "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  std::optional<Failure> f = opener.Connect(where, false);
  if (!f) return opener.Take(file, true, false);
  opener.Release();

  if (!f->fileUnusable) {
    Log("Preferences: cannot open " + where + " (" + f->message +
        "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  fs::path movedTo;
  if (std::optional<std::string> err = MoveAside(file, movedTo)) {
    Log("Preferences: " + where + " is damaged (" + f->message + ") and could not be moved aside (" +
        *err + "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  std::optional<Failure> again = opener.Connect(where, false);
  if (again) {
    Log("Preferences: " + where + " was damaged (" + f->message + "), moved it to " +
        movedTo.string() + ", but a fresh one cannot be opened (" + again->message +
        "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  Log("Preferences: " + where + " was damaged (" + f->message + "); moved it to " +
      movedTo.string() + " and started a fresh store");
  return opener.Take(file, true, false);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenReadOnly(const fs::path& file,
                                                                           std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "no preference file at " + file.string();
    return nullptr;
  }
  SqliteOpener opener;
  if (std::optional<Failure> f = opener.Connect(file.string(), true)) {
    error = "cannot read " + file.string() + ": " + f->message;
    return nullptr;
  }
  return opener.Take(file, true, true);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
  if (!db_) return false;
  StatementUse use(st_.has);
  BindKey(st_.has, key);
  const int rc = sqlite3_step(st_.has);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Log("Preferences: reading " + Quoted(key) + " failed: " + sqlite3_errmsg(db_));
  return false;
}

namespace {

/// Steps `get` for one key; the column type, or SQLITE_NULL when absent or on error.
int StepGet(sqlite3* db, sqlite3_stmt* get, std::string_view key) {
  BindKey(get, key);
  const int rc = sqlite3_step(get);
  if (rc == SQLITE_ROW) return sqlite3_column_type(get, 0);
  if (rc != SQLITE_DONE) Log("Preferences: reading " + Quoted(key) + " failed: " + sqlite3_errmsg(db));
  return SQLITE_NULL;
}

}  // namespace

int SqlitePreferenceStore::GetInt(std::string_view key, int def) {
  if (!db_) return def;
  StatementUse use(st_.get);
  if (StepGet(db_, st_.get, key) != SQLITE_INTEGER) return def;
  const sqlite3_int64 v = sqlite3_column_int64(st_.get, 0);
  // Only a hand-edited file holds an integer wider than the game ever writes.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
  return static_cast<int>(v);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float def) {
  if (!db_) return def;
  StatementUse use(st_.get);
  if (StepGet(db_, st_.get, key) != SQLITE_FLOAT) return def;
  const double v = sqlite3_column_double(st_.get, 0);
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return def;
  return static_cast<float>(v);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view def) {
  if (!db_) return std::string(def);
  StatementUse use(st_.get);
  if (StepGet(db_, st_.get, key) != SQLITE_TEXT) return std::string(def);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_.get, 0));
  return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st_.get, 0)));
}

template <typename Bind>
void SqlitePreferenceStore::Write(std::string_view key, Bind bind) {
  if (!db_) return;
  if (readOnly_) {
    Log("Preferences: " + Quoted(key) + " not written, the store is open for reading only");
    return;
  }
  StatementUse use(st_.set);
  int rc = BindKey(st_.set, key);
  if (rc == SQLITE_OK) rc = bind(st_.set);
  if (rc == SQLITE_OK) rc = sqlite3_step(st_.set);
  if (rc != SQLITE_DONE)
    Log("Preferences: writing " + Quoted(key) + " failed: " + sqlite3_errmsg(db_));
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  Write(key, [value](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 2, value); });
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Log("Preferences: " + Quoted(key) + " not written, the value is not a number");
    return;
  }
  Write(key, [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 2, static_cast<double>(value)); });
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, [value](sqlite3_stmt* s) {
    return sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::List() {
  std::vector<Entry> out;
  if (!db_) return out;
  StatementUse use(st_.list);
  int rc;
  while ((rc = sqlite3_step(st_.list)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st_.list, 0));
    Entry e{std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st_.list, 0))),
            Type::Int, {}};
    switch (sqlite3_column_type(st_.list, 1)) {
      case SQLITE_INTEGER:
        e.value = std::to_string(sqlite3_column_int64(st_.list, 1));
        break;
      case SQLITE_FLOAT:
        e.type = Type::Float;
        e.value = FloatText(sqlite3_column_double(st_.list, 1));
        break;
      case SQLITE_TEXT: {
        e.type = Type::String;
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st_.list, 1));
        e.value.assign(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(st_.list, 1)));
        break;
      }
      default:
        // Bytes the game never writes (someone edited the file): no type of ours to show.
        Log("Preferences: " + Quoted(e.key) + " holds a value of no preference type, skipped");
        continue;
    }
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) Log("Preferences: listing failed: " + std::string(sqlite3_errmsg(db_)));
  return out;
}

}  // namespace engine
