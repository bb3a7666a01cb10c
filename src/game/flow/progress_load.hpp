#pragma once
// Loading the progress record from the store at start-up, and keeping every record that has to
// make way: an unreadable record is never written over before a copy of it is safely stored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preferences.hpp"
#include "game/flow/progress_record.hpp"

namespace game::flow {

/// The key of the n-th kept record (n >= 1): "USER_DATA_BACKUP", then "USER_DATA_BACKUP_2" and
/// on; a new backup takes the number after the highest in use, so none is ever written over.
std::string BackupKey(int n);
/// The number of a backup key, or 0 when `key` is none.
int BackupNumber(std::string_view key);

/// Copies the value under "USER_DATA", whatever its type, to the next backup key and reads it
/// back. The backup key, or nothing when there is no value or the copy did not read back the same.
std::optional<std::string> KeepRecord(engine::PreferenceStore& store);

/// What a stored value holds as a progress record, for listing backups.
struct RecordSummary {
  bool readable = false;
  int levels = 0;    ///< levels in the record once completed
  int unlocked = 0;  ///< levels the player can choose
  int lastLevel = 0; ///< the level the level select opens on
  int stars = 0;
  /// Why it is no record (one line), when not readable; why the first of its unreadable
  /// entries cannot be read, when some can.
  std::string problem;
  /// The text restoring it stores, when readable: the record as it stands, or, when some
  /// entries cannot be read, the record as the game reads it (ParseUserData).
  std::string text;
  std::vector<int> unreadable;  ///< levels whose entry cannot be read
};
/// Bytes holding a record's text read as that text; integers and floats are no record.
RecordSummary Summarize(const engine::PreferenceStore::Entry& value, int maxLevel = LevelMax);
/// "61 levels unlocked (up to level 61), 120 stars", what of it cannot be read, or why it is no
/// record.
std::string Describe(const RecordSummary& s);

/// Reads "USER_DATA" as SceneManager does when the game scene is created. A record with
/// unreadable entries is kept under a new backup key first, then replaced by what ParseUserData
/// reads of it; a value with nothing readable is kept the same way, then replaced by a fresh
/// record. When the copy cannot be kept, the stored value is left alone and the run plays from
/// what could be read, or from a fresh record.
/// Logs one line: what was loaded (levels unlocked, the level the level select opens on, stars)
/// or, when the record was replaced, what was kept where.
Progress LoadProgress(engine::PreferenceStore& store, int maxLevel = LevelMax);

}  // namespace game::flow
