#pragma once
// The stored progress record: one "+lock-stars-score" entry per level, level 1 first, all
// concatenated into one text under "USER_DATA".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/map_data.hpp"
#include "names/pref_keys.hpp"

namespace game::flow {

inline constexpr int LevelMax = 999;                    ///< number of levels
inline constexpr std::string_view USER_DATA = names::pref::UserData.name;  ///< key of the progress record

/// The text of a fresh record: level 1 unlocked, every other level locked, no stars.
std::string CreateNewDataUser(int maxLevel = LevelMax);

/// The text of the whole record, in list order (what SaveData stores).
std::string BuildUserData(const std::vector<MapData>& allMapData);

/// Progress read from a record.
struct Progress {
  std::vector<MapData> AllMapData;
  int LastLevel = 0;  ///< the last unlocked level read from the record
};

/// A record that cannot be read, and why.
struct ProgressError {
  std::string reason;  ///< one line for the log
};

/// What a record gives: the progress to play with, and which levels could not be read.
struct ParsedProgress {
  /// Every readable entry as stored, each unreadable one in its place (open when the level
  /// before it was won or the level after it is open, since only a win opens a level; locked
  /// otherwise; no stars, no score), completed as a shorter record is. Nothing when no entry
  /// at all can be read.
  std::optional<Progress> progress;
  std::vector<int> unreadable;  ///< levels whose entry cannot be read, in order
  int storedLevels = 0;         ///< entries in the record, readable or not
  ProgressError error;          ///< why the first of them cannot be read, or why nothing can
  /// The whole record read, every entry of it.
  bool ok() const { return progress.has_value() && unreadable.empty(); }
};

/// Reads a record. Entries are split at "+" (text before the first "+" is ignored) and each at
/// "-"; lock digit, stars and score must be decimal 32-bit numbers, further fields are ignored.
/// An entry that fails this costs its own level only. A record of fewer than maxLevel levels is
/// completed: the first added level is unlocked only when the level before it is unlocked and
/// has a score above 0. A longer record is kept whole.
ParsedProgress ParseUserData(std::string_view text, int maxLevel = LevelMax);

/// "level 58", "levels 58-60, 91": the levels of a list, runs joined, at most 20 runs named.
std::string LevelList(const std::vector<int>& levels);

/// What loading found: the progress to play with and, when no entry of the stored record could
/// be read and it has been replaced by a fresh one, the reason and the fresh text. A record with
/// some unreadable entries is read by ParseUserData's rule and named in `unreadable`. The caller
/// keeps the old text (under a backup key) before storing anything over it, and logs the reason.
struct LoadedProgress {
  Progress progress;
  std::vector<int> unreadable;
  bool replaced = false;
  std::string reason;
  std::string freshText;
};
LoadedProgress LoadUserData(std::string_view text, int maxLevel = LevelMax);

/// Best-of rule after a win: stars and score are replaced only when more stars were earned.
/// Returns whether the record changed.
bool ApplyWin(MapData& record, int stars, int score);

/// Commits the current level's record at the first position with its level and unlocks the
/// record after it; nothing else is unlocked. Returns false when no record has that level. The
/// caller then stores BuildUserData in either case.
bool SavePoint(std::vector<MapData>& allMapData, const MapData& current);

/// Sum of stars over every record.
int TotalStar(const std::vector<MapData>& allMapData);

}  // namespace game::flow
