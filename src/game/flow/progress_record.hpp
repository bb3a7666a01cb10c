#pragma once
// The stored progress record: one "+lock-stars-score" entry per level, level 1 first, all
// concatenated into one text under "USER_DATA".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/map_data.hpp"
#include "game/flow/pref_keys.hpp"

namespace game::flow {

inline constexpr int LevelMax = 999;                    ///< number of levels
inline constexpr std::string_view USER_DATA = pref::UserData.name;  ///< key of the progress record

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

/// Either the progress or the reason it could not be read.
struct ParsedProgress {
  std::optional<Progress> progress;
  ProgressError error;
  bool ok() const { return progress.has_value(); }
};

/// Reads a record. Entries are split at "+" (text before the first "+" is ignored) and each at
/// "-"; lock digit, stars and score must be decimal 32-bit numbers, further fields are ignored.
/// A record of fewer than maxLevel levels is completed: the first added level is unlocked only
/// when the level before it is unlocked and has a score above 0. A longer record is kept whole.
ParsedProgress ParseUserData(std::string_view text, int maxLevel = LevelMax);

/// What can still be read from a record that has an unreadable entry.
struct PartialProgress {
  Progress progress;   ///< the entries before the unreadable one, completed as a shorter record is
  int keptLevels = 0;  ///< how many entries were read
  std::string reason;  ///< why the next entry cannot be read (one line)
};
/// The readable start of a record that ParseUserData refuses: every entry before the first one
/// that cannot be read, the rest filled as a record of that length is (locked, no stars, no
/// score; the first of them open when the level before it was won). Nothing when the whole
/// record reads, or when not even its first entry does.
std::optional<PartialProgress> ReadablePart(std::string_view text, int maxLevel = LevelMax);

/// What loading found: the progress to play with, and, when the stored record was unreadable and
/// has been replaced by a fresh one, the reason and the fresh text. The caller keeps the old text
/// (under a backup key) before storing the fresh one, and logs the reason.
struct LoadedProgress {
  Progress progress;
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
