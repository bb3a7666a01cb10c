#pragma once
// What must hold for any stored progress text, whatever a player or a damaged disk left in the
// store. Shared by the fuzz target and the corpus test so both hold the record to the same rules.
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/progress_record.hpp"

namespace progress_checks {

/// The first fault in `records` as a playable list, or an empty string.
inline std::string CheckPlayable(const game::flow::Progress& p) {
  using game::flow::LevelMax;
  const auto& maps = p.AllMapData;
  if (maps.size() < static_cast<std::size_t>(LevelMax)) {
    return "only " + std::to_string(maps.size()) + " records";
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (maps[i].Level != static_cast<int>(i) + 1) {
      return "record " + std::to_string(i) + " has level " + std::to_string(maps[i].Level);
    }
  }
  if (maps.front().IsLock) return "level 1 is locked";
  if (p.LastLevel < 1 || static_cast<std::size_t>(p.LastLevel) > maps.size()) {
    return "last level " + std::to_string(p.LastLevel) + " is outside the records";
  }
  if (maps[static_cast<std::size_t>(p.LastLevel) - 1].IsLock) {
    return "last level " + std::to_string(p.LastLevel) + " is locked";
  }
  return {};
}

/// The first broken rule for the stored text `text`, or an empty string when every rule holds.
inline std::string CheckProgressText(std::string_view text) {
  using namespace game::flow;
  const ParsedProgress parsed = ParseUserData(text);
  if (parsed.progress) {
    if (auto fault = CheckPlayable(*parsed.progress); !fault.empty()) return "parsed: " + fault;
    // What SaveData would store reads back whole as the same records, and writes the same text again.
    const std::string rebuilt = BuildUserData(parsed.progress->AllMapData);
    const ParsedProgress again = ParseUserData(rebuilt);
    if (!again.ok()) return "rebuilt text is refused: " + again.error.reason;
    if (again.progress->AllMapData != parsed.progress->AllMapData) return "rebuilt text reads differently";
    if (BuildUserData(again.progress->AllMapData) != rebuilt) return "rebuilt text is not stable";
    if (parsed.ok() != parsed.unreadable.empty()) return "whole read disagrees with the unreadable levels";
    if (!parsed.unreadable.empty() && parsed.error.reason.empty()) return "unreadable levels without a reason";
    int last = 0;
    for (const int level : parsed.unreadable) {
      if (level <= last || level > parsed.storedLevels) return "unreadable level " + std::to_string(level) + " out of order";
      last = level;
      const MapData& m = parsed.progress->AllMapData[static_cast<std::size_t>(level) - 1];
      if (m.Star != 0 || m.Score != 0) return "unreadable level " + std::to_string(level) + " keeps stars or a score";
    }
    if (parsed.unreadable.size() >= static_cast<std::size_t>(parsed.storedLevels)) return "no entry read, yet a record";
  } else if (parsed.error.reason.empty()) {
    return "refused without a reason";
  } else if (!parsed.unreadable.empty()) {
    return "refused with unreadable levels named";
  }

  // The loader the game runs reads by the same rule.
  const LoadedProgress loaded = LoadUserData(text);
  if (auto fault = CheckPlayable(loaded.progress); !fault.empty()) return "loaded: " + fault;
  if (loaded.replaced == parsed.progress.has_value()) return "replaced flag disagrees with the parse";
  if (loaded.replaced) {
    if (loaded.reason != parsed.error.reason) return "replacement gives another reason";
    static const std::string freshRecord = CreateNewDataUser();
    if (loaded.freshText != freshRecord) return "replacement is not the fresh record";
    const ParsedProgress fresh = ParseUserData(loaded.freshText);
    if (!fresh.ok()) return "fresh text is refused: " + fresh.error.reason;
    if (fresh.progress->AllMapData != loaded.progress.AllMapData) return "fresh text reads differently";
    if (TotalStar(loaded.progress.AllMapData) != 0) return "fresh record holds stars";
  } else {
    if (!loaded.freshText.empty()) return "kept record comes with a replacement";
    if (loaded.unreadable != parsed.unreadable) return "loading names other unreadable levels";
    if (loaded.reason != (parsed.ok() ? std::string() : parsed.error.reason)) return "loading gives another reason";
    if (loaded.progress.AllMapData != parsed.progress->AllMapData ||
        loaded.progress.LastLevel != parsed.progress->LastLevel) {
      return "loading reads differently from parsing";
    }
  }
  return {};
}

}  // namespace progress_checks
