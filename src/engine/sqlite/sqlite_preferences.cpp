#include "engine/sqlite/sqlite_preferences.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/log.hpp"
#include "engine/number_text.hpp"

namespace engine::sqlite {
namespace fs = std::filesystem;
using Value = SqlitePreferenceStore::Value;

namespace {

// STRICT with an ANY column keeps each value in the storage class it was written with, so the
// type of a key is the type of its value: an integer never reads back as text or the reverse.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value ANY NOT NULL"
    ") STRICT, WITHOUT ROWID";

// Opening may wait a moment for the prefs command or another program reading the file.
constexpr int kOpenBusyTimeoutMs = 2000;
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

struct Failure {
  int code = SQLITE_OK;
  std::string message;
  /// The file itself is the problem (not a database, corrupt, someone else's tables), as
  /// opposed to the folder, permissions or a lock.
  bool fileUnusable = false;
  int systemErrno = 0;  ///< the operating system's error behind it, when there was one
};

bool IsUnusableCode(int code) {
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
std::string OneLine(std::string_view text, std::size_t maxChars = 240) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += out.back() == ';' ? " " : "; ";
    space = false;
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
std::optional<Failure> QueryText(sqlite3* db, const char* sql, std::string& out, int maxRows = 1) {
  sqlite3_stmt* stmt = nullptr;
  out.clear();
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return FailureOf(db, rc);
  for (int row = 0; row < maxRows && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++row) {
    const auto* text = sqlite3_column_text(stmt, 0);
    if (row > 0) out += '\n';
    out.append(text ? reinterpret_cast<const char*>(text) : "",
               static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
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

int BindKey(sqlite3_stmt* stmt, int index, std::string_view key) {
  return sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

int BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return sqlite3_bind_int64(stmt, index, v.i);
    case SQLITE_FLOAT: return sqlite3_bind_double(stmt, index, v.d);
    case SQLITE_BLOB:
      return sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
    default:
      return sqlite3_bind_text(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
  }
}

std::string ColumnBytes(sqlite3_stmt* stmt, int col, bool asText) {
  const void* p = asText ? static_cast<const void*>(sqlite3_column_text(stmt, col)) : sqlite3_column_blob(stmt, col);
  const int n = sqlite3_column_bytes(stmt, col);
  return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

Value ColumnValue(sqlite3_stmt* stmt, int col) {
  Value v;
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

std::string FloatText(double d) {
  const bool fitsFloat = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
  return fitsFloat ? ShortestNumberText(static_cast<float>(d)) : ShortestNumberText(d);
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

void CloseDb(sqlite3* db) {
  if (db) sqlite3_close_v2(db);
}

std::string Quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s.append(1, '"').append(key).append(1, '"');
  return s;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

/// The files SQLite keeps beside a store: the write-ahead log, its index, the rollback journal.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

/// The first of the store's files that is there but is no regular file (a pipe, a device, a
/// socket): SQLite would wait on a pipe for good. A folder at the store's own path is left to
/// the caller. Nothing is opened.
std::optional<fs::path> NonRegularPart(const fs::path& file) {
  std::error_code ec;
  const fs::file_status main = fs::status(file, ec);
  if (fs::exists(main) && !fs::is_regular_file(main) && !fs::is_directory(main)) return file;
  for (const char* suffix : kCompanions) {
    const fs::path p = WithSuffix(file, suffix);
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) return p;
  }
  return std::nullopt;
}

std::string FileKind(const fs::path& p) {
  std::error_code ec;
  switch (fs::status(p, ec).type()) {
    case fs::file_type::fifo: return "a pipe";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::directory: return "a folder";
    default: return "no regular file";
  }
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

bool OnReadOnlyMount(const fs::path& dir) {
  struct statvfs vfs {};
  return ::statvfs(dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

/// "sqlite3, process 4242": who holds a lock on the store, from the locks on the file itself
/// (SQLite locks bytes of the file, or of its "-shm" index in WAL mode). Empty when that is not
/// known. Only for a file this process holds no lock on: closing a descriptor of a file drops
/// every lock the process has on it.
std::string LockHolder(const fs::path& file) {
  struct Range {
    fs::path path;
    off_t start, length;
  };
  const Range ranges[] = {{file, 0x40000000, 512}, {WithSuffix(file, "-shm"), 120, 8}};
  for (const Range& r : ranges) {
    std::error_code ec;
    if (!fs::is_regular_file(r.path, ec)) continue;
    const int fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) continue;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = r.start;
    lock.l_len = r.length;
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    if (rc != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0) continue;
    std::ifstream comm("/proc/" + std::to_string(lock.l_pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return (name.empty() ? "" : OneLine(name, 40) + ", ") + "process " + std::to_string(lock.l_pid);
  }
  return {};
}

/// What the header says about a file SQLite will only read: a write version above 2 asks for a
/// newer SQLite than any there is.
std::string ReadOnlyHeaderReason(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[20] = {};
  if (in.read(header, sizeof header) && static_cast<unsigned char>(header[18]) > 2)
    return "its header asks for a newer SQLite to write it (write version " +
           std::to_string(static_cast<unsigned char>(header[18])) + ")";
  return "SQLite opens it for reading only";
}

/// A path as a SQLite URI, so that the file can be opened with options such as immutable=1.
std::string FileUri(const fs::path& file, const char* query) {
  std::error_code ec;
  const std::string path = fs::absolute(file, ec).string();
  std::string uri = "file:";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + query;
}

/// A connection that only reads: through the log like any reader when it can, else the file
/// alone (a folder without write access cannot hold the log's shared-memory index).
sqlite3* OpenForReading(const fs::path& file, std::string& error, int busyMs = kOpenBusyTimeoutMs) {
  if (const std::optional<fs::path> odd = NonRegularPart(file)) {
    error = odd->string() + " is " + FileKind(*odd) + ", not a store file";
    return nullptr;
  }
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* db = nullptr;
    const std::string uri = FileUri(file, query);
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, busyMs);
      // Lets a file cut short be read up to where it ends, instead of refused whole. The
      // connection cannot write, so the schema cannot be changed through it.
      sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
      // The first read of the file: opening alone reads nothing.
      std::string ignored;
      const auto f = QueryText(db, "SELECT count(*) FROM sqlite_schema", ignored);
      if (!f) return db;
      error = f->message;
      // A file that is not a database fails the same way without the log: no second try.
      if (f->fileUnusable) {
        CloseDb(db);
        return nullptr;
      }
    } else {
      error = OneLine(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    CloseDb(db);
  }
  return nullptr;
}

struct Row {
  std::string key;
  Value value;
};

/// Every row of `prefs` that can be read, each key on its own; see SalvageStore.
std::vector<Row> ReadRows(sqlite3* db, int& unreadable) {
  std::set<std::string> keys;
  // One scan of keys; with `stopAtKnown` it ends where it meets a key an earlier scan had.
  const auto scan = [&](const char* sql, const std::string* from, bool stopAtKnown) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    if (from) BindKey(stmt, 1, *from);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
      if (!keys.insert(ColumnBytes(stmt, 0, true)).second && stopAtKnown) {
        rc = SQLITE_DONE;
        break;
      }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
  };
  // Keys sit at the start of each row, so listing them reads no overflow page of a long value.
  if (!scan("SELECT key FROM prefs ORDER BY key", nullptr, false)) {
    // A damaged page ends a scan: come in from the other end, then from every first byte of
    // the key range, so that the rows beyond the damage are reached too.
    scan("SELECT key FROM prefs ORDER BY key DESC", nullptr, true);
    for (int b = 1; b < 256; ++b) {
      const std::string from(1, static_cast<char>(b));
      scan("SELECT key FROM prefs WHERE key >= ?1 ORDER BY key", &from, true);
    }
  }
  std::vector<Row> rows;
  sqlite3_stmt* get = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &get, nullptr) != SQLITE_OK) {
    unreadable += static_cast<int>(keys.size());
    return rows;
  }
  for (const std::string& key : keys) {
    BindKey(get, 1, key);
    const int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW && sqlite3_column_type(get, 0) != SQLITE_NULL) {
      rows.push_back({key, ColumnValue(get, 0)});
    } else {
      ++unreadable;
    }
    sqlite3_reset(get);
    sqlite3_clear_bindings(get);
  }
  sqlite3_finalize(get);
  return rows;
}

/// What is wrong with an open file, in one line; empty when it passes its check.
std::string CheckProblem(sqlite3* db) {
  std::string answer;
  if (auto f = QueryText(db, "PRAGMA quick_check", answer, 3)) return f->message;
  if (answer == "ok") return {};
  return "integrity check: " + OneLine(answer);
}

struct RawSalvage {
  std::vector<Row> rows;
  bool opened = false;
  int unreadable = 0;
  std::string problem;
};

RawSalvage SalvageRows(const fs::path& file, int busyMs = kOpenBusyTimeoutMs) {
  RawSalvage out;
  std::string error;
  sqlite3* db = OpenForReading(file, error, busyMs);
  if (!db) {
    out.problem = error;
    return out;
  }
  out.opened = true;
  out.problem = CheckProblem(db);
  out.rows = ReadRows(db, out.unreadable);
  CloseDb(db);
  return out;
}

}  // namespace

SalvagedStore SalvageStore(const fs::path& file) {
  RawSalvage raw = SalvageRows(file);
  SalvagedStore out;
  out.opened = raw.opened;
  out.unreadableKeys = raw.unreadable;
  out.problem = std::move(raw.problem);
  for (Row& r : raw.rows)
    if (auto e = EntryOf(std::move(r.key), r.value)) out.entries.push_back(std::move(*e));
  return out;
}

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

/// "<file>.damaged", or the first "<file>.damaged.N" not taken: an earlier damaged file is
/// kept too.
std::optional<fs::path> FreeDamagedName(const fs::path& file) {
  std::error_code ec;
  for (int n = 0; n < 1000; ++n) {
    const fs::path candidate = WithSuffix(file, n == 0 ? ".damaged" : ".damaged." + std::to_string(n));
    bool free = !fs::exists(fs::symlink_status(candidate, ec));
    for (const char* suffix : kCompanions) free = free && !fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), ec));
    if (free) return candidate;
  }
  return std::nullopt;
}

/// Moves the file and its log companions aside; the error text when that failed.
std::optional<std::string> MoveAside(const fs::path& file, fs::path& movedTo) {
  std::optional<fs::path> target = FreeDamagedName(file);
  if (!target) return "too many damaged copies already";
  std::error_code ec;
  // Unsaved commits of the damaged file live in its -wal: keep them with it, under the name
  // SQLite looks for. The companions go first: a -wal or journal left behind would be read into
  // the fresh store that takes the file's place.
  for (const char* suffix : kCompanions) {
    const fs::path from = WithSuffix(file, suffix);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, WithSuffix(*target, suffix), ec);
    if (ec) return from.string() + ": " + ec.message();
  }
  // Only a companion may be in the way; the file itself may be absent then.
  if (fs::exists(fs::symlink_status(file, ec))) {
    fs::rename(file, *target, ec);
    if (ec) return ec.message();
  }
  movedTo = *target;
  return std::nullopt;
}

/// A store in memory for this run, holding `rows` to begin with. With `fileHeld`, the file was
/// held by another program: the store opens it at the first chance and writes every change of
/// the run there.
std::unique_ptr<SqlitePreferenceStore> InMemory(SqliteOpener& opener, const fs::path& file,
                                                const std::vector<Row>& rows = {}, bool fileHeld = false) {
  opener.Release();
  if (auto f = opener.Connect(":memory:", false)) {
    // Only with no memory left. The game still starts; every read answers its default.
    Log("Preferences: cannot even start a store in memory (" + f->message + "); nothing is kept");
    opener.Release();
  } else if (!rows.empty()) {
    opener.InsertRows(rows);
  }
  if (fileHeld) return opener.Take(file, true, false, false, true);
  // Every set of this run is lost at exit: each key says so once.
  return opener.Take(file, false, false, true);
}

/// How a player gives the game its file back, for the log.
std::string WriteAccessHint(const fs::path& file) {
  std::error_code ec;
  const fs::path dir = FolderOf(file);
  // First: on a read-only disk every permission looks wrong, and none is.
  if (OnReadOnlyMount(dir))
    return "the disk holding " + dir.string() + " is mounted read-only: mount it read-write, or use --data-dir to pick another";
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && st.st_uid != ::geteuid())
    return "the file belongs to another user: run the game as that user, or take it over with chown";
  if (::access(dir.c_str(), W_OK) != 0)
    return "the folder " + dir.string() + " is not writable: chmod u+w on it, or use --data-dir to pick another";
  if (fs::exists(file, ec) && ::access(file.c_str(), R_OK) != 0)
    return "the file is not readable: chmod u+rw " + file.string();
  if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)
    return "the file is not writable: chmod u+w " + file.string();
  return "check the permissions of " + dir.string() + " and the files in it, or use --data-dir to pick another";
}

std::string FullDiskHint(const fs::path& file) {
  return "free some space on the disk holding " + FolderOf(file).string() + ", or use --data-dir to pick another";
}

/// The hint for a store that cannot be written, by what stood in the way.
std::string HintFor(int code, int systemErrno, const fs::path& file) {
  if (IsFullCode(code, systemErrno)) return "the disk is full: " + FullDiskHint(file);
  return WriteAccessHint(file);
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
      Log("Preferences: " + path_.string() + " could not take the held changes before the game closed (" +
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
    Log("Preferences: cannot create the folder " + file.parent_path().string() + " (" +
        OneLine(ec.message()) + "); preferences are kept for this run only");
    return InMemory(opener, file);
  }
  // A salvage cut off between moving the damaged file aside and putting the copy in its place.
  if (!fs::exists(fs::symlink_status(file, ec)) && fs::is_regular_file(salvage, ec)) {
    fs::rename(salvage, file, ec);
    if (!ec) Log("Preferences: put the rows saved from a damaged store in place at " + where);
  }
  // A pipe, a device or a socket where the store belongs would hold the game up before its
  // first frame: set it aside unopened, as a damaged file is, and start afresh.
  if (const std::optional<fs::path> odd = NonRegularPart(file)) {
    const std::string what = odd->string() + " is " + FileKind(*odd) + ", not a store file";
    fs::path movedTo;
    if (std::optional<std::string> err = MoveAside(file, movedTo)) {
      Log("Preferences: " + what + " and could not be moved aside (" + OneLine(*err) +
          "); preferences are kept for this run only");
      return InMemory(opener, file);
    }
    Log("Preferences: " + what + "; moved it to " + movedTo.string() + " and started a fresh store");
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
      Log("Preferences: " + where + " is locked by another program" + (holder.empty() ? "" : " (" + holder + ")") +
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
      Log("Preferences: cannot " + std::string(exists ? "read " : "create ") + where + " (" + f->message +
          "); preferences are kept for this run only; to keep them: " + HintFor(f->code, f->systemErrno, file));
      return InMemory(opener, file);
    }
    Log("Preferences: " + where + " can be read but not written (" + f->message + "); read " +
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
    Log("Preferences: " + where + " is damaged (" + f->message + ") and no fresh store can be made beside it (" +
        copyFailure->message + "); read " + kept + ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  fs::path movedTo;
  if (std::optional<std::string> err = MoveAside(file, movedTo)) {
    fs::remove(salvage, ec);
    Log("Preferences: " + where + " is damaged (" + f->message + ") and could not be moved aside (" +
        OneLine(*err) + "); read " + kept + ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  fs::rename(salvage, file, ec);
  std::optional<Failure> again;
  if (ec) again = Failure{SQLITE_CANTOPEN, OneLine(ec.message()), false};
  if (!again) again = opener.Connect(where, false);
  if (again) {
    Log("Preferences: " + where + " was damaged (" + f->message + "), moved it to " + movedTo.string() +
        ", but the fresh store cannot be opened (" + again->message + "); read " + kept +
        ", changes are kept for this run only");
    return InMemory(opener, file, read.rows);
  }
  Log("Preferences: " + where + " was damaged (" + f->message + "); kept " + kept +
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
  if (rc != SQLITE_DONE) Log("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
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
  if (rc != SQLITE_DONE) Log("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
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
      if (rc != SQLITE_DONE) Log("Preferences: reading " + Quoted(key) + " failed: " + OneLine(sqlite3_errmsg(db_)));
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
    Log("Preferences: " + path_.string() + " was let go by the other program but cannot be used (" + f->message +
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
    Log("Preferences: " + path_.string() +
        " is locked by another program; changes are held and written as soon as it lets go");
  } else if (lastFailureFull_) {
    Log("Preferences: writing " + Quoted(key) + " to " + path_.string() + " failed, the disk is full (" +
        lastFailure_ + "); changes are held and written when there is room: " + FullDiskHint(path_));
  } else {
    const int primary = rc & 0xff;
    const bool access = primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH ||
                        primary == SQLITE_CANTOPEN;
    Log("Preferences: writing " + Quoted(key) + " to " + path_.string() + " failed (" + lastFailure_ +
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
  if (rc != SQLITE_DONE) Log("Preferences: listing failed: " + OneLine(sqlite3_errmsg(db_)));
  return out;
}

}  // namespace engine::sqlite
