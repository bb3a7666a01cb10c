#pragma once
// The preference store on a SQLite file in the player's data folder. Every set is its own
// committed transaction: when it returns, the value is on disk.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preferences.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The store's file name inside the data folder.
inline constexpr std::string_view kPreferenceFileName = "prefs.sqlite";

class SqlitePreferenceStore final : public PreferenceStore {
 public:
  /// Opens the store at `file`, creating it and its folders when absent. Never fails: a file
  /// that is damaged or not a preference store is moved aside to "<file>.damaged" (its
  /// "-wal"/"-shm" companions with it) and a fresh store is started; when no file can be used
  /// at all, the store keeps values for this run only (IsPersistent() is false). Both are logged.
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

  /// False when the store runs in memory because the file could not be used.
  bool IsPersistent() const { return persistent_; }
  const std::filesystem::path& Path() const { return path_; }

  bool HasKey(std::string_view key) override;
  int GetInt(std::string_view key, int def = 0) override;
  float GetFloat(std::string_view key, float def = 0.0f) override;
  std::string GetString(std::string_view key, std::string_view def = {}) override;
  void SetInt(std::string_view key, int value) override;
  /// NaN is not a setting anyone chose: it is refused with a log line and nothing is written.
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  std::vector<Entry> List() override;

 private:
  struct Statements {
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* list = nullptr;
  };
  SqlitePreferenceStore(sqlite3* db, Statements st, std::filesystem::path path, bool persistent,
                        bool readOnly);
  friend struct SqliteOpener;

  template <typename Bind>
  void Write(std::string_view key, Bind bind);

  sqlite3* db_;
  Statements st_;
  std::filesystem::path path_;
  bool persistent_;
  bool readOnly_;
};

}  // namespace engine
