#include "engine/sqlite/sqlite_preferences.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/log.hpp"
#include "engine/sqlite/sqlite_calls.hpp"
#include "engine/sqlite/store_file.hpp"

namespace engine::sqlite {
namespace fs = std::filesystem;
using namespace detail;

namespace {

// STRICT with an ANY column keeps each value in the storage class it was written with, so the
// type of a key is the type of its value: an integer never reads back as text or the reverse.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value ANY NOT NULL"
    ") STRICT, WITHOUT ROWID";

// The game's own start waits less: past that it plays on and keeps trying while the player plays.
constexpr int kStartBusyTimeoutMs = 1000;
// The write-ahead log is folded back into the file after every long value (the progress record)
// and whenever it passes this many pages, and is cut back to this size when it restarts: on a
// nearly full disk the log must not eat the room the next write needs.
constexpr int kLogPages = 32;
constexpr int kLogBytesKept = kLogPages * 4096;
constexpr std::size_t kCheckpointAfterBytes = 1024;
// A read inside a frame waits only briefly; with the log in WAL mode readers are rarely held.
constexpr int kReadBusyTimeoutMs = 100;
// Held values are tried again at most this often, on the back of other store calls.
constexpr auto kRetryEvery = std::chrono::milliseconds(250);
// At exit the frame no longer matters: wait this long for the file before giving up on held values.
constexpr int kCloseBusyTimeoutMs = 2000;

std::optional<Value> ValueOf(const PreferenceStore::Entry& e) {
  using Type = PreferenceStore::Type;
  Value v;
  switch (e.type) {
    case Type::Int: {
      v.type = SQLITE_INTEGER;
      const auto [p, ec] = std::from_chars(e.value.data(), e.value.data() + e.value.size(), v.i);
      if (ec != std::errc{} || p != e.value.data() + e.value.size()) return std::nullopt;
      return v;
    }
    case Type::Float: {
      v.type = SQLITE_FLOAT;
      char* end = nullptr;
      v.d = std::strtod(e.value.c_str(), &end);
      if (e.value.empty() || end != e.value.c_str() + e.value.size() || std::isnan(v.d)) return std::nullopt;
      return v;
    }
    case Type::String: v.type = SQLITE_TEXT; break;
    case Type::Bytes: v.type = SQLITE_BLOB; break;
  }
  v.bytes = e.value;
  return v;
}

std::string Quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s.append(1, '"').append(key).append(1, '"');
  return s;
}

}  // namespace

/// Opening and checking a connection, shared by the ways to open a store.
struct SqliteOpener {
  sqlite3* db = nullptr;
  SqlitePreferenceStore::Statements st;

  ~SqliteOpener() { Release(); }

  void Release() {
    for (sqlite3_stmt* s : {st.has, st.get, st.set, st.list, st.remove}) sqlite3_finalize(s);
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
    if (auto f = Prepare("DELETE FROM prefs WHERE key = ?1", &st.remove)) return f;
    return Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2)"
                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   &st.set);
  }

  /// `bytesBefore`: the file's size before opening (-1: there was none). SQLite takes a file
  /// shorter than one page for an empty database and would write over what is left of it.
  std::optional<Failure> Connect(const std::string& name, bool readOnly, std::intmax_t bytesBefore = -1,
                                 bool wal = true, int busyMs = kOpenBusyTimeoutMs) {
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (name.rfind("file:", 0) == 0) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      Failure f = FailureOf(db, rc);
      Release();
      return f;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);

    std::string answer;
    // The first read of the file: a file that is not a database fails here. Our SQL is fixed,
    // so a plain error here comes from the file too ("unsupported file format").
    if (auto f = QueryText(db, "PRAGMA quick_check", answer, 3)) {
      f->fileUnusable = f->fileUnusable || (f->code & 0xff) == SQLITE_ERROR;
      return f;
    }
    if (answer != "ok") return Failure{SQLITE_CORRUPT, "integrity check: " + OneLine(answer), true};
    if (bytesBefore > 0) {
      if (auto f = QueryText(db, "PRAGMA page_count", answer)) return f;
      if (answer == "0")
        return Failure{SQLITE_CORRUPT, "only " + std::to_string(bytesBefore) + " bytes long, cut short", true};
    }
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
      if (wal) {
        if (auto f = QueryText(db, "PRAGMA journal_mode=WAL", answer)) return f;
        const std::string limits = "PRAGMA wal_autocheckpoint=" + std::to_string(kLogPages) +
                                   "; PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept);
        if (auto f = Exec(db, limits.c_str())) return f;
      }
      if (auto f = Exec(db, "PRAGMA synchronous=FULL")) return f;
      if (auto f = Exec(db, kCreateTable)) return f;
    }
    if (!hasTable) {
      if (auto f = PrepareAll(readOnly)) return f;
    }
    return std::nullopt;
  }

  /// Whether sets can be written: takes the write lock and lets go. A file of someone else's,
  /// or in a folder we may not write, fails here rather than at the first set of the run.
  std::optional<Failure> CheckWritable() {
    // SQLite opens a file it may not write for reading only, and says so only here. A file the
    // player may write that SQLite still will not write is damaged, not forbidden.
    if (sqlite3_db_readonly(db, "main") == 1) {
      const char* name = sqlite3_db_filename(db, "main");
      const fs::path file = name ? fs::path(name) : fs::path();
      const fs::path dir = FolderOf(file);
      if (!file.empty() && !OnReadOnlyMount(dir) && ::access(file.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0)
        return Failure{SQLITE_READONLY, ReadOnlyHeaderReason(file) + " although the file and its folder may be written", true};
      return Failure{SQLITE_READONLY, "the file is open for reading only", false};
    }
    sqlite3_busy_timeout(db, 0);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::optional<Failure> f;
    if (rc == SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (!IsBusyCode(rc)) {
      // Busy is another program writing just now: sets are held until it is done.
      f = FailureOf(db, rc);
    }
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    return f;
  }

  std::optional<Failure> InsertRows(const std::vector<Row>& rows) {
    if (auto f = Exec(db, "BEGIN")) return f;
    for (const Row& r : rows) {
      StatementUse use(st.set);
      BindKey(st.set, 1, r.key);
      BindValue(st.set, 2, r.value);
      const int rc = sqlite3_step(st.set);
      if (rc != SQLITE_DONE) {
        Failure f = FailureOf(db, rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return f;
      }
    }
    return Exec(db, "COMMIT");
  }

  std::unique_ptr<SqlitePreferenceStore> Take(fs::path path, bool persistent, bool readOnly,
                                              bool writesLost = false, bool fileHeld = false) {
    if (db) sqlite3_busy_timeout(db, kReadBusyTimeoutMs);
    std::unique_ptr<SqlitePreferenceStore> store(
        new SqlitePreferenceStore(db, st, std::move(path), persistent, readOnly));
    store->writesLost_ = writesLost;
    if (fileHeld) {
      store->fileHeld_ = true;
      store->lastFailure_ = "database is locked";
      std::lock_guard<std::recursive_mutex> lock(store->mutex_);
      store->KeepTrying();
    }
    db = nullptr;
    st = {};
    return store;
  }
};

namespace {

/// A store in memory for this run, holding `rows` to begin with. With `fileHeld`, the file was
/// held by another program: the store opens it at the first chance and writes every change of
/// the run there.
std::unique_ptr<SqlitePreferenceStore> InMemory(SqliteOpener& opener, const fs::path& file,
                                                const std::vector<Row>& rows = {}, bool fileHeld = false) {
  opener.Release();
  if (auto f = opener.Connect(":memory:", false)) {
    // Only with no memory left. The game still starts; every read answers its default.
    LogError("Preferences: cannot even start a store in memory (" + f->message + "); nothing is kept");
    opener.Release();
  } else if (!rows.empty()) {
    opener.InsertRows(rows);
  }
  if (fileHeld) return opener.Take(file, true, false, false, true);
  // Every set of this run is lost at exit: each key says so once.
  return opener.Take(file, false, false, true);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, Statements st, fs::path path,
                                             bool persistent, bool readOnly)
    : db_(db), st_(st), path_(std::move(path)), persistent_(persistent), readOnly_(readOnly) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (retrier_.joinable()) retrier_.join();
  if (!held_.empty() && db_) {
    WriteHeld(kCloseBusyTimeoutMs);
    if (!held_.empty()) {
      std::string keys;
      for (const auto& [k, v] : held_) keys += (keys.empty() ? "" : ", ") + Quoted(k);
      LogWarning("Preferences: " + path_.string() + " could not take the held changes before the game closed (" +
          lastFailure_ + "); not written: " + OneLine(keys));
    }
  }
  for (sqlite3_stmt* s : {st_.has, st_.get, st_.set, st_.list, st_.remove}) sqlite3_finalize(s);
  CloseDb(db_);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenInFolder(const fs::path& dataDir) {
  return Open(dataDir / std::string(kPreferenceFileName));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file) {
  SqliteOpener opener;
  const std::string where = file.string();
  const fs::path salvage = WithSuffix(file, ".salvage");
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    LogWarning("Preferences: cannot create the folder " + file.parent_path().string() + " (" +
        OneLine(ec.message()) + "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  // A salvage cut off between moving the damaged file aside and putting the copy in its place.
  if (!fs::exists(fs::symlink_status(file, ec)) && fs::is_regular_file(salvage, ec)) {
    fs::rename(salvage, file, ec);
    if (!ec) LogWarning("Preferences: put the rows saved from a damaged store in place at " + where);
  }
  // A pipe, a device or a socket where the store belongs would hold the game up before its
  // first frame: set it aside unopened, as a damaged file is, and start afresh.
  if (const std::optional<fs::path> odd = NonRegularPart(file)) {
    const std::string what = odd->string() + " is " + FileKind(*odd) + ", not a store file";
    fs::path movedTo;
    if (std::optional<std::string> err = MoveAside(file, movedTo)) {
      LogWarning("Preferences: " + what + " and could not be moved aside (" + OneLine(*err) +
          "); preferences are kept for this run only");
      return InMemory(opener, file);
    }
    LogWarning("Preferences: " + what + "; moved it to " + movedTo.string() + " and started a fresh store");
  }

  const std::intmax_t bytesBefore =
      fs::is_regular_file(file, ec) ? static_cast<std::intmax_t>(fs::file_size(file, ec)) : -1;
  const bool walBefore = fs::exists(WithSuffix(file, "-wal"), ec);
  std::optional<Failure> f = opener.Connect(where, false, bytesBefore, true, kStartBusyTimeoutMs);
  if (!f) f = opener.CheckWritable();
  if (!f) {
    if (bytesBefore == 0 && !walBefore)
      Log("Preferences: " + where + " was an empty file, nothing to keep; started a fresh store");
    return opener.Take(file, true, false);
  }
  opener.Release();

  if (IsBusyCode(f->code)) {
    // Another program holds the file. Its last committed state is read without a lock, play
    // goes on from it, and the file is opened as soon as the other program lets go.
    RawSalvage read = SalvageRows(file, 0);
    if (read.opened) {
      const std::string holder = LockHolder(file);
      LogWarning("Preferences: " + where + " is locked by another program" + (holder.empty() ? "" : " (" + holder + ")") +
          "; read " + std::to_string(read.rows.size()) +
          " keys, play goes on and changes are written to the file as soon as it lets go");
      return InMemory(opener, file, read.rows, true);
    }
  }

  if (!f->fileUnusable) {
    // Permissions, a read-only folder or disk, a full disk: read what is there and play on in
    // memory.
    RawSalvage read = SalvageRows(file);
    const bool exists = fs::exists(file, ec);
    if (!exists || !read.opened) {
      LogWarning("Preferences: cannot " + std::string(exists ? "read " : "create ") + where + " (" + f->message +
          "); preferences are kept for this run only; to keep them: " + HintFor(f->code, f->systemErrno, file));
      return InMemory(opener, file);
    }
    LogWarning("Preferences: " + where + " can be read but not written (" + f->message + "); read " +
        std::to_string(read.rows.size()) + " keys, changes are kept for this run only; to keep them: " +
        HintFor(f->code, f->systemErrno, file));
    return InMemory(opener, file, read.rows);
  }

  // Damaged: copy what can be read into a fresh store beside it, then swap the two. A run cut
  // off half-way leaves either the damaged file in place (and the salvage starts over) or the
  // copy under its own name (and the next start puts it in place).
  RawSalvage read = SalvageRows(file);
  fs::remove(salvage, ec);
  fs::remove(WithSuffix(salvage, "-journal"), ec);
  std::optional<Failure> copyFailure = opener.Connect(salvage.string(), false, -1, false);
  if (!copyFailure) copyFailure = opener.InsertRows(read.rows);
  opener.Release();
  const std::string kept = std::to_string(read.rows.size()) + " keys" +
                           (read.unreadable > 0 ? " (" + std::to_string(read.unreadable) + " unreadable)" : "");
  if (copyFailure) {
    fs::remove(salvage, ec);
    LogWarning("Preferences: " + where + " is damaged (" + f->message + ") and no fresh store can be made beside it (" +
        copyFailure->message + "); read " + kept + ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  fs::path movedTo;
  if (std::optional<std::string> err = MoveAside(file, movedTo)) {
    fs::remove(salvage, ec);
    LogWarning("Preferences: " + where + " is damaged (" + f->message + ") and could not be moved aside (" +
        OneLine(*err) + "); read " + kept + ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  fs::rename(salvage, file, ec);
  std::optional<Failure> again;
  if (ec) again = Failure{SQLITE_CANTOPEN, OneLine(ec.message()), false};
  if (!again) again = opener.Connect(where, false);
  if (again) {
    LogWarning("Preferences: " + where + " was damaged (" + f->message + "), moved it to " + movedTo.string() +
        ", but the fresh store cannot be opened (" + again->message + "); read " + kept +
        ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  LogWarning("Preferences: " + where + " was damaged (" + f->message + "); kept " + kept +
      " in a fresh store, the damaged file is kept as " + movedTo.string());
  return opener.Take(file, true, false);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenReadOnly(const fs::path& file,
                                                                           std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "no preference file at " + file.string();
    return nullptr;
  }
  if (const std::optional<fs::path> odd = NonRegularPart(file)) {
    error = "cannot read " + file.string() + ": " + odd->string() + " is " + FileKind(*odd) + ", not a store file";
    return nullptr;
  }
  SqliteOpener opener;
  if (std::optional<Failure> f = opener.Connect(FileUri(file, "mode=ro"), true)) {
    // A folder the reader may not write cannot hold the log's index: read the file alone.
    opener.Release();
    if (std::optional<Failure> g = opener.Connect(FileUri(file, "immutable=1"), true)) {
      error = "cannot read " + file.string() + ": " + f->message;
      return nullptr;
    }
  }
  return opener.Take(file, true, true);
}

const Value* SqlitePreferenceStore::HeldValue(std::string_view key) const {
  const auto it = held_.find(key);
  return it == held_.end() ? nullptr : &it->second;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) return false;
  RetryHeldNow();
  if (const Value* held = HeldValue(key)) return held->type != SQLITE_NULL;
  StatementUse use(st_.has);
  BindKey(st_.has, 1, key);
  const int rc = sqlite3_step(st_.has);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) LogWarning("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
  return false;
}

std::optional<PreferenceStore::Entry> SqlitePreferenceStore::Find(std::string_view key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) return std::nullopt;
  RetryHeldNow();
  if (const Value* held = HeldValue(key)) return EntryOf(std::string(key), *held);
  StatementUse use(st_.get);
  BindKey(st_.get, 1, key);
  const int rc = sqlite3_step(st_.get);
  if (rc == SQLITE_ROW) return EntryOf(std::string(key), ColumnValue(st_.get, 0));
  if (rc != SQLITE_DONE) LogWarning("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
  return std::nullopt;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int def) {
  const auto e = Find(key);
  if (!e || e->type != Type::Int) return def;
  long long v = 0;
  std::from_chars(e->value.data(), e->value.data() + e->value.size(), v);
  // Only a hand-edited file holds an integer wider than the game ever writes.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
  return static_cast<int>(v);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float def) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) return def;
  RetryHeldNow();
  double v = 0.0;
  if (const Value* held = HeldValue(key)) {
    if (held->type != SQLITE_FLOAT) return def;
    v = held->d;
  } else {
    StatementUse use(st_.get);
    BindKey(st_.get, 1, key);
    const int rc = sqlite3_step(st_.get);
    if (rc != SQLITE_ROW) {
      if (rc != SQLITE_DONE) LogWarning("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
      return def;
    }
    if (sqlite3_column_type(st_.get, 0) != SQLITE_FLOAT) return def;
    v = sqlite3_column_double(st_.get, 0);
  }
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return def;
  return static_cast<float>(v);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view def) {
  const auto e = Find(key);
  if (!e || e->type != Type::String) return std::string(def);
  return e->value;
}

int SqlitePreferenceStore::WriteNow(std::string_view key, const Value& v) {
  if (v.type == SQLITE_NULL) {  // a removal
    StatementUse use(st_.remove);
    int rc = BindKey(st_.remove, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(st_.remove);
    return rc;
  }
  StatementUse use(st_.set);
  int rc = BindKey(st_.set, 1, key);
  if (rc == SQLITE_OK) rc = BindValue(st_.set, 2, v);
  if (rc == SQLITE_OK) rc = sqlite3_step(st_.set);
  return rc;
}

void SqlitePreferenceStore::RetryHeldNow() {
  if ((held_.empty() && !fileHeld_) || !db_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRetry_ < kRetryEvery) return;
  lastRetry_ = now;
  WriteHeld(0);
}

void SqlitePreferenceStore::KeepTrying() {
  if (retrier_.joinable()) {
    wake_.notify_all();
    return;
  }
  // Between the game's own calls too: a level can take minutes, and the game may be killed.
  retrier_ = std::thread([this] {
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    while (!stopping_) {
      if (held_.empty() && !fileHeld_) {
        wake_.wait(lock);
        continue;
      }
      wake_.wait_for(lock, kRetryEvery);
      if (!stopping_) RetryHeldNow();
    }
  });
}

void SqlitePreferenceStore::NoteFailure(int rc) {
  lastFailure_ = OneLine(sqlite3_errmsg(db_));
  const int err = sqlite3_system_errno(db_);
  lastFailureFull_ = IsFullCode(rc, err);
  if (err != 0 && (rc & 0xff) == SQLITE_IOERR) lastFailure_ += ": " + OneLine(std::strerror(err));
}

void SqlitePreferenceStore::FreeLogSpace() {
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool SqlitePreferenceStore::OpenHeldFile(int waitMs) {
  SqliteOpener opener;
  std::error_code ec;
  const std::intmax_t bytes = fs::is_regular_file(path_, ec) ? static_cast<std::intmax_t>(fs::file_size(path_, ec)) : -1;
  std::optional<Failure> f = opener.Connect(path_.string(), false, bytes, true, waitMs);
  if (!f) f = opener.CheckWritable();
  if (f && IsBusyCode(f->code)) {
    lastFailure_ = f->message;
    return false;
  }
  if (f) {
    // The file went bad, or out of reach, while the other program had it: the run keeps its
    // values in memory, where the held ones go now.
    fileHeld_ = false;
    persistent_ = false;
    writesLost_ = true;
    LogWarning("Preferences: " + path_.string() + " was let go by the other program but cannot be used (" + f->message +
        "); changes are kept for this run only");
    if (WriteAllHeld(0) == SQLITE_OK) held_.clear();
    return false;
  }
  for (sqlite3_stmt* s : {st_.has, st_.get, st_.set, st_.list, st_.remove}) sqlite3_finalize(s);
  CloseDb(db_);
  db_ = opener.db;
  st_ = opener.st;
  opener.db = nullptr;
  opener.st = {};
  sqlite3_busy_timeout(db_, kReadBusyTimeoutMs);
  fileHeld_ = false;
  return true;
}

int SqlitePreferenceStore::WriteAllHeld(int waitMs) {
  // All held values in one transaction: either the file has them all or none.
  sqlite3_busy_timeout(db_, waitMs);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, kReadBusyTimeoutMs);
  if (rc == SQLITE_OK) {
    for (const auto& [key, v] : held_) {
      rc = WriteNow(key, v);
      if (rc != SQLITE_DONE) break;
      rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    // The reason first: the rollback's own message would hide it.
    NoteFailure(rc);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return rc;
}

bool SqlitePreferenceStore::WriteHeld(int waitMs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (held_.empty() && !fileHeld_) return true;
  if (!db_) return false;
  if (fileHeld_ && !OpenHeldFile(waitMs)) return held_.empty();
  if (held_.empty()) return true;
  int rc = WriteAllHeld(waitMs);
  if (rc != SQLITE_OK && lastFailureFull_) {
    FreeLogSpace();
    rc = WriteAllHeld(waitMs);
  }
  if (rc == SQLITE_OK) {
    Log("Preferences: " + std::to_string(held_.size()) + " held values written to " + path_.string());
    held_.clear();
    heldLogged_ = false;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return true;
  }
  // Said once when the first value was held; a retry that fails again is no news.
  return false;
}

std::size_t SqlitePreferenceStore::HeldCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return held_.size();
}

void SqlitePreferenceStore::Write(std::string_view key, Value v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) return;
  if (readOnly_) {
    Log("Preferences: " + Quoted(key) + " not written, the store is open for reading only");
    return;
  }
  if (writesLost_ && lostKeysLogged_.insert(std::string(key)).second) {
    Log("Preferences: " + Quoted(key) + " is kept for this run only, " + path_.string() + " cannot be used");
  }
  RetryHeldNow();
  if (!held_.empty() || fileHeld_) {
    // Behind values already waiting: join them, so that the file never sees them out of order.
    held_[std::string(key)] = std::move(v);
    KeepTrying();
    return;
  }
  // No waiting inside a frame: a file locked by someone else holds the value instead.
  sqlite3_busy_timeout(db_, 0);
  int rc = WriteNow(key, v);
  if (rc != SQLITE_DONE && IsFullCode(rc, sqlite3_system_errno(db_))) {
    // The log folded back into the file and cut short gives back the room it took.
    FreeLogSpace();
    rc = WriteNow(key, v);
  }
  sqlite3_busy_timeout(db_, kReadBusyTimeoutMs);
  if (rc == SQLITE_DONE) {
    // A long value grows the log by pages at each write: fold it back at once, while nobody
    // reads, so that it never grows towards what the disk has left.
    if (v.bytes.size() >= kCheckpointAfterBytes)
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return;
  }
  // Locked by someone else, or a full or failing disk: the value is held (the game reads it
  // back) and written at the next chance, and the log hears of it once, not at every write.
  NoteFailure(rc);
  held_[std::string(key)] = std::move(v);
  lastRetry_ = std::chrono::steady_clock::now();
  KeepTrying();
  if (heldLogged_) return;
  heldLogged_ = true;
  if (IsBusyCode(rc)) {
    LogWarning("Preferences: " + path_.string() +
        " is locked by another program; changes are held and written as soon as it lets go");
  } else if (lastFailureFull_) {
    LogWarning("Preferences: writing " + Quoted(key) + " to " + path_.string() + " failed, the disk is full (" +
        lastFailure_ + "); changes are held and written when there is room: " + FullDiskHint(path_));
  } else {
    const int primary = rc & 0xff;
    const bool access = primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH ||
                        primary == SQLITE_CANTOPEN;
    LogWarning("Preferences: writing " + Quoted(key) + " to " + path_.string() + " failed (" + lastFailure_ +
        "); changes are held and written at the next chance" + (access ? "; " + WriteAccessHint(path_) : ""));
  }
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  Value v;
  v.type = SQLITE_INTEGER;
  v.i = value;
  Write(key, std::move(v));
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Log("Preferences: " + Quoted(key) + " not written, the value is not a number");
    return;
  }
  Value v;
  v.type = SQLITE_FLOAT;
  v.d = static_cast<double>(value);
  Write(key, std::move(v));
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.type = SQLITE_TEXT;
  v.bytes = std::string(value);
  Write(key, std::move(v));
}

void SqlitePreferenceStore::Remove(std::string_view key) {
  Value v;
  v.type = SQLITE_NULL;  // held like a value, so that reads see the key gone at once
  Write(key, std::move(v));
}

void SqlitePreferenceStore::Put(std::string_view key, const Entry& value) {
  std::optional<Value> v = ValueOf(value);
  if (!v) {
    Log("Preferences: " + Quoted(key) + " not written, the value does not match its type");
    return;
  }
  Write(key, std::move(*v));
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::List() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<Entry> out;
  if (!db_) return out;
  RetryHeldNow();
  StatementUse use(st_.list);
  int rc;
  auto held = held_.begin();
  const auto takeHeldBefore = [&](const std::string* key) {
    for (; held != held_.end() && (!key || held->first <= *key); ++held) {
      if (auto e = EntryOf(held->first, held->second)) out.push_back(std::move(*e));
    }
  };
  while ((rc = sqlite3_step(st_.list)) == SQLITE_ROW) {
    std::string key = ColumnBytes(st_.list, 0, true);
    const bool isHeld = HeldValue(key) != nullptr;
    takeHeldBefore(&key);
    if (isHeld) continue;
    if (auto e = EntryOf(std::move(key), ColumnValue(st_.list, 1))) out.push_back(std::move(*e));
  }
  takeHeldBefore(nullptr);
  if (rc != SQLITE_DONE) LogWarning("Preferences: listing failed: " + OneLine(sqlite3_errmsg(db_)));
  return out;
}

}  // namespace engine::sqlite
