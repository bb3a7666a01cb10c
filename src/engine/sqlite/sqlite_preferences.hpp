#pragma once
// The preference store on a SQLite file in the player's data folder. Every set is its own
// committed transaction: when it returns, the value is on disk (unless another program holds
// the file locked or the disk is full; then the value is held and written at the next chance,
// tried again in the background while the game plays on).
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/preferences.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

/// The store's file name inside the data folder.
inline constexpr std::string_view kPreferenceFileName = "prefs.sqlite";

/// What could still be read from a store file, damaged or not.
struct SalvagedStore {
  std::vector<PreferenceStore::Entry> entries;  ///< sorted by key
  bool opened = false;      ///< the file could be opened as a database at all
  int unreadableKeys = 0;   ///< keys that were found but whose value could not be read
  std::string problem;      ///< one line: why the file is not a sound store; empty when it is
};

/// Reads every row that can still be read from the store at `file` without changing anything on
/// disk. Keys are gathered from both ends of the table and from seeks across the key range, then
/// each value is read on its own, so a damaged page costs only the keys stored on it.
SalvagedStore SalvageStore(const std::filesystem::path& file);

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  /// Opens the store at `file`, creating it and its folders when absent. Never fails, never
  /// waits long:
  /// - a damaged file (or one that is not a preference store, or one SQLite will only read
  ///   although the player may write it) has every readable row copied into a fresh store, and
  ///   is kept under "<file>.damaged" or the first free "<file>.damaged.N" with its
  ///   "-wal"/"-shm"/"-journal" companions; a pipe, device or socket in its place (or a
  ///   companion's) is set aside unopened the same way;
  /// - a file another program holds locked is read as last committed, play goes on from that,
  ///   and the file is opened at the first chance; every change made meanwhile is written then;
  /// - a file that can be read but not written is read, and the run goes on in memory;
  /// - when no file can be used at all, the store keeps values for this run only.
  /// IsPersistent() is false in the last two cases. Each case is logged in one line.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file);
  /// Open(dataDir / kPreferenceFileName).
  static std::unique_ptr<SqlitePreferenceStore> OpenInFolder(const std::filesystem::path& dataDir);
  /// Opens an existing store for inspection; nothing on disk is created, moved or written.
  /// Null, with `error` set to one line, when the file is missing or unusable.
  static std::unique_ptr<SqlitePreferenceStore> OpenReadOnly(const std::filesystem::path& file,
                                                             std::string& error);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  /// False when the store runs in memory because the file could not be used or written.
  bool IsPersistent() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return persistent_;
  }
  const std::filesystem::path& Path() const { return path_; }
  /// Values held back because another program had the file locked or the disk was full.
  std::size_t HeldCount() const;
  /// Tries once to write the held values, waiting at most `waitMs` for the file. True when none
  /// is left.
  bool WriteHeld(int waitMs = 0);

  bool HasKey(std::string_view key) override;
  int GetInt(std::string_view key, int def = 0) override;
  float GetFloat(std::string_view key, float def = 0.0f) override;
  std::string GetString(std::string_view key, std::string_view def = {}) override;
  void SetInt(std::string_view key, int value) override;
  /// NaN is not a setting anyone chose: it is refused with a log line and nothing is written.
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void Remove(std::string_view key) override;
  std::vector<Entry> List() override;
  std::optional<Entry> Find(std::string_view key) override;
  void Put(std::string_view key, const Entry& value) override;

  /// A value with its SQLite storage class (integer, float, text or blob).
  struct Value {
    int type = 0;
    long long i = 0;
    double d = 0.0;
    std::string bytes;
    friend bool operator==(const Value&, const Value&) = default;
  };

 private:
  struct Statements {
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* remove = nullptr;
  };
  SqlitePreferenceStore(sqlite3* db, Statements st, std::filesystem::path path, bool persistent,
                        bool readOnly);
  friend struct SqliteOpener;

  void Write(std::string_view key, Value v);
  /// One attempt at one key; the SQLite result code.
  int WriteNow(std::string_view key, const Value& v);
  /// One transaction of every held value; the SQLite result code.
  int WriteAllHeld(int waitMs);
  void RetryHeldNow();
  /// Starts (or wakes) the thread that retries held values while the game does not call.
  void KeepTrying();
  /// Remembers why the last write failed, before anything else can change SQLite's message.
  void NoteFailure(int rc);
  /// Folds the write-ahead log back into the file and truncates it.
  void FreeLogSpace();
  /// Opens the file another program held at the start; false while it still holds it.
  bool OpenHeldFile(int waitMs);
  const Value* HeldValue(std::string_view key) const;

  sqlite3* db_;
  Statements st_;
  std::filesystem::path path_;
  bool persistent_;
  bool readOnly_;
  /// The file behind an in-memory run, when it could be read but not written: each key's first
  /// lost write says so.
  bool writesLost_ = false;
  std::set<std::string, std::less<>> lostKeysLogged_;
  /// Values waiting for another program to let go of the file, and when that was last tried.
  std::map<std::string, Value, std::less<>> held_;
  std::chrono::steady_clock::time_point lastRetry_{};
  bool heldLogged_ = false;
  /// Another program held the file at the start: db_ is a copy in memory of what could be
  /// read, every change is held, and the file is opened at the first chance.
  bool fileHeld_ = false;
  /// Why the last write (or the last open of a held file) failed, for the log at exit.
  std::string lastFailure_;
  bool lastFailureFull_ = false;
  // The retrying thread and the game's own calls take turns on the connection.
  mutable std::recursive_mutex mutex_;
  std::condition_variable_any wake_;
  bool stopping_ = false;
  std::thread retrier_;
};

}  // namespace engine::sqlite
