#pragma once
// The store's file seen from outside SQLite: what sits at its path, who holds it, what can be
// read from it when it is damaged, moving it aside, and what a player can do about a file the
// game may not write.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/sqlite/sqlite_calls.hpp"

namespace engine::sqlite::detail {

/// The first of the store's files that is there but is no regular file (a pipe, a device, a
/// socket): SQLite would wait on a pipe for good. A folder at the store's own path is left to
/// the caller. Nothing is opened.
std::optional<std::filesystem::path> NonRegularPart(const std::filesystem::path& file);
/// "a pipe", "a folder", ...: what is at `p` instead of a regular file.
std::string FileKind(const std::filesystem::path& p);
std::filesystem::path FolderOf(const std::filesystem::path& file);
bool OnReadOnlyMount(const std::filesystem::path& dir);
/// "sqlite3, process 4242": who holds a lock on the store, from the locks on the file itself.
/// Empty when that is not known. Only for a file this process holds no lock on.
std::string LockHolder(const std::filesystem::path& file);
/// What the header says about a file SQLite will only read.
std::string ReadOnlyHeaderReason(const std::filesystem::path& file);
/// A path as a SQLite URI, so that the file can be opened with options such as immutable=1.
std::string FileUri(const std::filesystem::path& file, const char* query);

struct Row {
  std::string key;
  Value value;
};

struct RawSalvage {
  std::vector<Row> rows;
  bool opened = false;
  int unreadable = 0;
  std::string problem;
};

/// Every row that can be read from the file, opened for reading only; see SalvageStore.
RawSalvage SalvageRows(const std::filesystem::path& file, int busyMs = kOpenBusyTimeoutMs);

/// Moves the file and its log companions aside to the first free "<file>.damaged[.N]"; the
/// error text when that failed.
std::optional<std::string> MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo);

/// How a player gives the game its file back, for the log.
std::string WriteAccessHint(const std::filesystem::path& file);
std::string FullDiskHint(const std::filesystem::path& file);
/// The hint for a store that cannot be written, by what stood in the way.
std::string HintFor(int code, int systemErrno, const std::filesystem::path& file);

}  // namespace engine::sqlite::detail
