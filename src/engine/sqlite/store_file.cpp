#include "engine/sqlite/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <system_error>

namespace engine::sqlite {
namespace fs = std::filesystem;
namespace detail {

namespace {

/// The files SQLite keeps beside a store: the write-ahead log, its index, the rollback journal.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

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
  static constexpr char hex[] = "0123456789ABCDEF";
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

namespace {

/// A connection that only reads: through the log like any reader when it can, else the file
/// alone (a folder without write access cannot hold the log's shared-memory index).
sqlite3* OpenForReading(const fs::path& file, std::string& error, int busyMs) {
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

}  // namespace

namespace {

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

}  // namespace

RawSalvage SalvageRows(const fs::path& file, int busyMs) {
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

}  // namespace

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

}  // namespace detail

SalvagedStore SalvageStore(const fs::path& file) {
  detail::RawSalvage raw = detail::SalvageRows(file);
  SalvagedStore out;
  out.opened = raw.opened;
  out.unreadableKeys = raw.unreadable;
  out.problem = std::move(raw.problem);
  for (detail::Row& r : raw.rows)
    if (auto e = detail::EntryOf(std::move(r.key), r.value)) out.entries.push_back(std::move(*e));
  return out;
}

}  // namespace engine::sqlite
