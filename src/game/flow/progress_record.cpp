#include "game/flow/progress_record.hpp"

#include <charconv>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace game::flow {
namespace {

// A field of an entry: plain decimal digits that fit a 32-bit integer. The record never holds a
// sign: "-" separates the fields.
std::optional<int> ParseField(std::string_view field) {
  if (field.empty()) return std::nullopt;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}

void AppendEntry(std::string& out, bool unlocked, int star, int score) {
  out += '+';
  out += unlocked ? '1' : '0';
  out += '-';
  out += std::to_string(star);
  out += '-';
  out += std::to_string(score);
}

}  // namespace

std::string CreateNewDataUser(int maxLevel) {
  std::string out;
  out.reserve(static_cast<std::size_t>(maxLevel > 0 ? maxLevel : 0) * 6);
  for (int level = 1; level <= maxLevel; ++level) AppendEntry(out, level == 1, 0, 0);
  return out;
}

std::string BuildUserData(const std::vector<MapData>& allMapData) {
  std::string out;
  out.reserve(allMapData.size() * 8);
  for (const MapData& m : allMapData) AppendEntry(out, !m.IsLock, m.Star, m.Score);
  return out;
}

namespace {

/// The entries of a record, each read on its own.
struct Entries {
  std::vector<MapData> maps;
  std::vector<char> readable;  ///< per entry
  std::vector<int> unreadable;
  int lastLevel = 0;
  std::string error;  ///< why the first unreadable entry cannot be read
  bool tooMany = false;
};

/// The lock digit, stars and score of one entry, or why they cannot be read.
std::optional<MapData> ReadEntry(std::string_view piece, int level, std::string& why) {
  int fields[3] = {};
  std::size_t from = 0;
  for (int f = 0; f < 3; ++f) {
    if (from > piece.size()) {
      why = "progress entry " + std::to_string(level) + " has fewer than three fields";
      return std::nullopt;
    }
    const std::size_t dash = piece.find('-', from);
    const std::string_view field =
        piece.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from);
    const auto value = ParseField(field);
    if (!value) {
      why = "progress entry " + std::to_string(level) + " field " + std::to_string(f) +
            " is not a decimal 32-bit number";
      return std::nullopt;
    }
    fields[f] = *value;
    from = dash == std::string_view::npos ? piece.size() + 1 : dash + 1;
  }
  return MapData(level, fields[0], fields[1], fields[2]);
}

Entries ReadEntries(std::string_view text) {
  Entries e;
  // Pieces between "+" signs, empty ones kept; the piece before the first "+" is not a level.
  std::size_t plus = text.find('+');
  int level = 0;
  while (plus != std::string_view::npos) {
    const std::size_t start = plus + 1;
    const std::size_t next = text.find('+', start);
    const std::string_view piece =
        text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    plus = next;
    if (level == INT_MAX) {
      e.error = "progress record holds too many entries";
      e.tooMany = true;
      return e;
    }
    ++level;
    std::string why;
    if (std::optional<MapData> m = ReadEntry(piece, level, why)) {
      e.maps.push_back(*m);
      e.readable.push_back(1);
      if (!m->IsLock) e.lastLevel = level;
    } else {
      e.maps.emplace_back(level, 0, 0, 0);
      e.readable.push_back(0);
      e.unreadable.push_back(level);
      if (e.error.empty()) e.error = std::move(why);
    }
  }
  // An unreadable level opens when the player had won the one before it (a win opens the next)
  // or had opened the one after it (which only a win of this one does); its stars are lost.
  for (const int level : e.unreadable) {
    const auto i = static_cast<std::size_t>(level - 1);
    const bool wonBefore = i == 0 || (e.readable[i - 1] && !e.maps[i - 1].IsLock && e.maps[i - 1].Score > 0);
    const bool openAfter = i + 1 < e.maps.size() && e.readable[i + 1] && !e.maps[i + 1].IsLock;
    if (wonBefore || openAfter) {
      e.maps[i].IsLock = false;
      e.lastLevel = std::max(e.lastLevel, level);
    }
  }
  return e;
}

/// The progress of the entries read, completed to `maxLevel` levels. Needs one entry at least.
Progress Complete(Entries e, int maxLevel) {
  Progress p;
  p.AllMapData = std::move(e.maps);
  p.LastLevel = e.lastLevel;
  // A shorter record is completed. Added levels have score 0, so at most the first of them can
  // be unlocked.
  for (int j = static_cast<int>(p.AllMapData.size()) + 1; j <= maxLevel; ++j) {
    const MapData& before = p.AllMapData.back();
    const bool unlocked = !before.IsLock && before.Score > 0;
    p.AllMapData.emplace_back(j, unlocked ? 1 : 0, 0, 0);
  }

  // Level 1 is unlocked in every record the game writes and a level is never locked again; a
  // record that says otherwise would leave nothing to play.
  if (p.AllMapData.front().IsLock) p.AllMapData.front().IsLock = false;
  if (p.LastLevel < 1) p.LastLevel = 1;
  return p;
}

}  // namespace

ParsedProgress ParseUserData(std::string_view text, int maxLevel) {
  Entries e = ReadEntries(text);
  ParsedProgress r;
  r.error.reason = std::move(e.error);
  if (e.tooMany) return r;
  if (e.maps.empty()) {
    r.error.reason = "progress record holds no level";
    return r;
  }
  if (e.unreadable.size() == e.maps.size()) return r;  // nothing of it reads
  r.unreadable = e.unreadable;
  r.storedLevels = static_cast<int>(e.maps.size());
  r.progress = Complete(std::move(e), maxLevel);
  return r;
}

std::string LevelList(const std::vector<int>& levels) {
  if (levels.size() == 1) return "level " + std::to_string(levels.front());
  std::string out = "levels ";
  int runs = 0;
  for (std::size_t i = 0; i < levels.size();) {
    std::size_t j = i;
    while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
    if (runs == 20) {
      out += ", and " + std::to_string(levels.size() - i) + " more";
      break;
    }
    if (runs > 0) out += ", ";
    out += std::to_string(levels[i]);
    if (j > i) out += "-" + std::to_string(levels[j]);
    ++runs;
    i = j + 1;
  }
  return out;
}

LoadedProgress LoadUserData(std::string_view text, int maxLevel) {
  LoadedProgress out;
  ParsedProgress parsed = ParseUserData(text, maxLevel);
  if (!parsed.progress) {
    out.replaced = true;
    out.reason = std::move(parsed.error.reason);
    out.freshText = CreateNewDataUser(maxLevel);
    parsed = ParseUserData(out.freshText, maxLevel);
  } else if (!parsed.unreadable.empty()) {
    out.reason = std::move(parsed.error.reason);
    out.unreadable = std::move(parsed.unreadable);
  }
  if (parsed.progress) out.progress = std::move(*parsed.progress);
  return out;
}

bool ApplyWin(MapData& record, int stars, int score) {
  if (stars <= record.Star) return false;
  record.Star = stars;
  record.Score = score;
  return true;
}

bool SavePoint(std::vector<MapData>& allMapData, const MapData& current) {
  for (std::size_t k = 0; k < allMapData.size(); ++k) {
    if (allMapData[k].Level != current.Level) continue;
    allMapData[k] = current;
    if (k + 1 < allMapData.size()) allMapData[k + 1].IsLock = false;
    return true;
  }
  return false;
}

int TotalStar(const std::vector<MapData>& allMapData) {
  // Stars come from the store; a damaged one must not overflow the sum.
  std::int64_t sum = 0;
  for (const MapData& m : allMapData) sum += m.Star;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace game::flow
