/*
 * Turns the stored progress record into a Progress to play from, and overwrites an existing record
 * only after a copy of it has been read back from the store. LoadProgress parses the value, then
 * uses it as it is, repairs it level by level, or falls back to a fresh record. Before either kind
 * of overwrite it calls KeepRecord, which files the old value under the next free backup number.
 * Summarize and Describe put the same parse into a summary and a sentence without touching the
 * store.
 */
#include "game/flow/progress_load.hpp"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/log.hpp"
#include "names/pref_keys.hpp"

namespace game::flow {

namespace pref = names::pref;

namespace {

using Entry = engine::PreferenceStore::Entry;
using Type = engine::PreferenceStore::Type;

constexpr std::string_view kBackupBase = pref::UserDataBackup.name;

// Texts and byte values are described by size alone, so a log line built from this does not carry
// the record's content.
std::string KindOf(const Entry& e) {
  switch (e.type) {
    case Type::Int: return "the integer " + e.value;
    case Type::Float: return "the number " + e.value;
    case Type::String: return "a text of " + std::to_string(e.value.size()) + " characters";
    case Type::Bytes: return std::to_string(e.value.size()) + " bytes";
  }
  return "a value";
}

}  // namespace

// Any n up to 1 gives the bare base key, and 2 gives the base followed by _2. BackupNumber reads
// the same scheme back, so the two must change together.
std::string BackupKey(int n) {
  std::string key(kBackupBase);
  if (n > 1) {
    key += '_';
    key += std::to_string(n);
  }
  return key;
}

// Returns 0 for a key that BackupKey would not produce: after the base, _2 gives 2, but _1, _02
// and _2x all give 0.
int BackupNumber(std::string_view key) {
  if (key.substr(0, kBackupBase.size()) != kBackupBase) return 0;
  const std::string_view rest = key.substr(kBackupBase.size());
  if (rest.empty()) return 1;
  if (rest.size() < 2 || rest[0] != '_' || rest[1] == '0') return 0;
  int n = 0;
  const auto [end, ec] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
  // from_chars stops at the first character that is no digit, so the end check rejects trailing
  // text; ec catches a number too large for int.
  if (ec != std::errc{} || end != rest.data() + rest.size() || n < 2) return 0;
  return n;
}

// Numbers grow from the highest in use and gaps stay open: with backups 1 and 4 present, the copy
// goes to 5. An empty result means the caller must leave the record alone.
std::optional<std::string> KeepRecord(engine::PreferenceStore& store) {
  const std::optional<Entry> value = store.Find(pref::UserData.name);
  if (!value) return std::nullopt;
  int highest = 0;
  for (const Entry& e : store.List()) highest = std::max(highest, BackupNumber(e.key));
  // Adding one to INT_MAX would overflow, which is undefined for a signed int.
  if (highest == INT_MAX) return std::nullopt;
  const std::string key = BackupKey(highest + 1);
  store.Put(key, *value);
  // Trust only what reads back: a copy that did not land must not let the record be replaced.
  const std::optional<Entry> copy = store.Find(key);
  if (!copy || copy->type != value->type || copy->value != value->value) return std::nullopt;
  return key;
}

namespace {

// The unlocked count is added to rather than assigned, so pass a summary that has not been counted
// into yet.
void Count(const Progress& p, RecordSummary& s) {
  s.levels = static_cast<int>(p.AllMapData.size());
  for (const MapData& m : p.AllMapData) s.unlocked += m.IsLock ? 0 : 1;
  s.lastLevel = p.LastLevel;
  s.stars = TotalStar(p.AllMapData);
}

/// The start-up line: what the player will find on the level select.
void LogLoaded(const Progress& p) {
  RecordSummary s;
  s.readable = true;
  Count(p, s);
  engine::Log("Progress: " + Describe(s));
}

}  // namespace

// A partly readable value still counts as readable: text then holds the rebuilt record, while
// problem and unreadable tell what was lost.
RecordSummary Summarize(const Entry& value, int maxLevel) {
  RecordSummary s;
  if (value.type == Type::Int || value.type == Type::Float) {
    s.problem = "holds " + KindOf(value) + ", not a progress record";
    return s;
  }
  const ParsedProgress parsed = ParseUserData(value.value, maxLevel);
  if (!parsed.progress) {
    s.problem = parsed.error.reason;
    return s;
  }
  s.readable = true;
  Count(*parsed.progress, s);
  if (parsed.ok()) {
    s.text = value.value;
    return s;
  }
  s.problem = parsed.error.reason;
  s.text = BuildUserData(parsed.progress->AllMapData);
  s.unreadable = parsed.unreadable;
  return s;
}

std::string Describe(const RecordSummary& s) {
  if (!s.readable) return "no progress record: " + s.problem;
  std::string out = std::to_string(s.unlocked) + (s.unlocked == 1 ? " level" : " levels") + " unlocked (up to level " +
                    std::to_string(s.lastLevel) + "), " + std::to_string(s.stars) + (s.stars == 1 ? " star" : " stars");
  if (!s.unreadable.empty())
    out += "; " + LevelList(s.unreadable) + (s.unreadable.size() == 1 ? " is unreadable and starts" : " are unreadable and start") +
           " afresh (" + s.problem + ")";
  return out;
}

Progress LoadProgress(engine::PreferenceStore& store, int maxLevel) {
  const std::optional<Entry> stored = store.Find(pref::UserData.name);
  std::string reason;
  if (stored && stored->type == Type::String) {
    ParsedProgress parsed = ParseUserData(stored->value, maxLevel);
    if (parsed.ok()) {
      LogLoaded(*parsed.progress);
      return std::move(*parsed.progress);
    }
    // An unreadable entry costs its own level, not the levels after it.
    if (parsed.progress) {
      const std::size_t bad = parsed.unreadable.size();
      // storedLevels includes the unreadable entries: 10 stored with 2 bad leaves 8.
      const std::size_t readable = static_cast<std::size_t>(parsed.storedLevels) - bad;
      const std::string which = "USER_DATA could not be read for " + LevelList(parsed.unreadable) + " (" +
                                parsed.error.reason + ")";
      const std::string kept = std::to_string(readable) + " readable " + (readable == 1 ? "level" : "levels");
      // The copy must come before the Set, because KeepRecord copies whatever the key holds at
      // that moment.
      if (const std::optional<std::string> key = KeepRecord(store)) {
        pref::Set(store, pref::UserData, BuildUserData(parsed.progress->AllMapData));
        engine::LogWarning("Progress: " + which + "; kept the " + kept + ", the old value (" + KindOf(*stored) +
                    ") is kept under " + *key);
      } else {
        engine::LogWarning("Progress: " + which + " and no copy of it could be kept, so it is left as stored; this run " +
                    "plays from the " + kept);
      }
      // Logged before the return, since the move leaves parsed.progress without dependable
      // content.
      LogLoaded(*parsed.progress);
      return std::move(*parsed.progress);
    }
    reason = std::move(parsed.error.reason);
  } else if (stored) {
    reason = "it holds " + KindOf(*stored) + ", not a text";
  }

  const std::string fresh = CreateNewDataUser(maxLevel);
  // The fresh text must parse, as the result is dereferenced without a check.
  Progress progress = std::move(*ParseUserData(fresh, maxLevel).progress);
  if (!stored) {
    pref::Set(store, pref::UserData, fresh);
    engine::Log("Progress: no USER_DATA in the store; a fresh record is used");
    return progress;
  }
  // The player's stars may be in that value: it goes under a key of its own before anything
  // is written over it.
  if (const std::optional<std::string> key = KeepRecord(store)) {
    pref::Set(store, pref::UserData, fresh);
    engine::LogWarning("Progress: USER_DATA could not be read (" + reason + "); the old value (" + KindOf(*stored) +
                ") is kept under " + *key + " and a fresh record is used");
  } else {
    engine::LogWarning("Progress: USER_DATA could not be read (" + reason +
                ") and no copy of it could be kept, so it is left as stored; this run plays from a fresh record");
  }
  return progress;
}

}  // namespace game::flow
