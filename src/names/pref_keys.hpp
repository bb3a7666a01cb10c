#pragma once
// Every key the game keeps in the preference store, with its type and the value read when the
// key was never written. Readers and writers name keys only through this header, so a key's
// spelling, type and default live in one place.
#include <string>
#include <string_view>

#include "engine/preferences.hpp"

namespace names::pref {

/// A key holding an integer; `absent` is what a read answers when it was never written.
struct IntKey {
  std::string_view name;
  int absent;
};
/// A key holding a float.
struct FloatKey {
  std::string_view name;
  float absent;
};
/// A key holding a text.
struct StringKey {
  std::string_view name;
  std::string_view absent;
};

/// The progress record ("+lock-stars-score" per level); a fresh record is written at start-up.
inline constexpr StringKey UserData{"USER_DATA", ""};
/// An unreadable progress record, kept before a fresh one replaces it.
inline constexpr StringKey UserDataBackup{"USER_DATA_BACKUP", ""};
/// The table in progress ("version 1", the level, the random state, then the table's lines);
/// empty when no table is left to come back to.
inline constexpr StringKey TableData{"TABLE_DATA", ""};
/// A table record that could not be read, set aside when the game started.
inline constexpr StringKey TableDataBackup{"TABLE_DATA_BACKUP", ""};
/// "TRUE": the tip page opens at every level start; "FALSE": it does not. The first check
/// treats an absent key as "TRUE" and then writes "FALSE".
inline constexpr StringKey TipData{"TIP_DATA", ""};
/// 0: the rate counter runs; 1: it stops. Written as 0 with LevelRating at first start.
inline constexpr IntKey RateData{"RATE_DATA", 0};
/// The rate counter.
inline constexpr IntKey LevelRating{"LEVEL_RATING", 0};
/// The highest level number ever set up (only grows).
inline constexpr IntKey LevelMax{"LevelMax", 0};
/// Index 0 to 2 of the play background.
inline constexpr IntKey BgPlayGames{"BgPlayGames", 0};
/// 0: the first tile set; 1: the second.
inline constexpr IntKey TileSet{"TileSet", 0};
/// 1: a table starts in highlight mode; 0: off. The settings dialog writes 1 the first time it
/// opens while the key is absent.
inline constexpr IntKey DefaultHight{"DefaultHight", 0};
/// Music volume 0 to 1; 1.0 is written at start-up when absent.
inline constexpr FloatKey MusicVolume{"MUSIC_VOLUME", 1.0f};
/// Effects volume 0 to 1; 1.0 is written at start-up when absent.
inline constexpr FloatKey SoundVolume{"SOUND_VOLUME", 1.0f};
/// 0: music on; 1: off. Written as 0 (with Sound) when the toggles first start.
inline constexpr IntKey Music{"Music", 0};
/// 0: effects on; 1: off.
inline constexpr IntKey Sound{"Sound", 0};
/// 1: the privacy policy was accepted; 0 is written when the consent scene starts.
inline constexpr IntKey Accepted{"Accepted", 0};

/// Times a push campaign was shown: "Count" followed by its id.
inline std::string CountKey(std::string_view campaignId) { return "Count" + std::string(campaignId); }
inline constexpr int CountAbsent = 0;
/// Date and time a push campaign was last shown: "ShowTime" followed by its id.
inline std::string ShowTimeKey(std::string_view campaignId) { return "ShowTime" + std::string(campaignId); }
inline constexpr std::string_view ShowTimeAbsent = "";

inline int Get(engine::PreferenceStore& s, IntKey k) { return s.GetInt(k.name, k.absent); }
inline float Get(engine::PreferenceStore& s, FloatKey k) { return s.GetFloat(k.name, k.absent); }
inline std::string Get(engine::PreferenceStore& s, StringKey k) { return s.GetString(k.name, k.absent); }
inline void Set(engine::PreferenceStore& s, IntKey k, int v) { s.SetInt(k.name, v); }
inline void Set(engine::PreferenceStore& s, FloatKey k, float v) { s.SetFloat(k.name, v); }
inline void Set(engine::PreferenceStore& s, StringKey k, std::string_view v) { s.SetString(k.name, v); }
template <class Key>
bool Has(engine::PreferenceStore& s, const Key& k) {
  return s.HasKey(k.name);
}

/// How many play backgrounds there are: BgPlayGames names one of 0 to kBackgrounds - 1.
inline constexpr int kBackgrounds = 3;
inline bool IsBackground(int index) { return index >= 0 && index < kBackgrounds; }
/// The play background chosen; a damaged index (none of the backgrounds) reads as the first.
inline int Background(engine::PreferenceStore& s) {
  const int index = Get(s, BgPlayGames);
  return IsBackground(index) ? index : 0;
}
/// The second tile set is chosen: any value but 0, as the settings dialog shows it.
inline bool SecondTileSet(engine::PreferenceStore& s) { return Get(s, TileSet) != 0; }
/// A table starts in highlight mode.
inline bool HighlightAtStart(engine::PreferenceStore& s) { return Get(s, DefaultHight) != 0; }

}  // namespace names::pref
