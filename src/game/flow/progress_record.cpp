#include "game/flow/progress_record.hpp"

#include <charconv>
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

/// The entries of a record up to the first one that cannot be read.
struct Entries {
  std::vector<MapData> maps;
  int lastLevel = 0;
  std::string error;  ///< why the entry after the last one read cannot be read; empty when all were
};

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
      return e;
    }
    ++level;

    int fields[3] = {};
    std::size_t from = 0;
    for (int f = 0; f < 3; ++f) {
      if (from > piece.size()) {
        e.error = "progress entry " + std::to_string(level) + " has fewer than three fields";
        return e;
      }
      const std::size_t dash = piece.find('-', from);
      const std::string_view field =
          piece.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from);
      const auto value = ParseField(field);
      if (!value) {
        e.error = "progress entry " + std::to_string(level) + " field " + std::to_string(f) +
                  " is not a decimal 32-bit number";
        return e;
      }
      fields[f] = *value;
      from = dash == std::string_view::npos ? piece.size() + 1 : dash + 1;
    }
    e.maps.emplace_back(level, fields[0], fields[1], fields[2]);
    if (!e.maps.back().IsLock) e.lastLevel = level;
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
  if (!e.error.empty()) {
    r.error.reason = std::move(e.error);
  } else if (e.maps.empty()) {
    r.error.reason = "progress record holds no level";
  } else {
    r.progress = Complete(std::move(e), maxLevel);
  }
  return r;
}

std::optional<PartialProgress> ReadablePart(std::string_view text, int maxLevel) {
  Entries e = ReadEntries(text);
  if (e.error.empty() || e.maps.empty()) return std::nullopt;
  PartialProgress out;
  out.keptLevels = static_cast<int>(e.maps.size());
  out.reason = std::move(e.error);
  out.progress = Complete(std::move(e), maxLevel);
  return out;
}

LoadedProgress LoadUserData(std::string_view text, int maxLevel) {
  LoadedProgress out;
  ParsedProgress parsed = ParseUserData(text, maxLevel);
  if (!parsed.ok()) {
    out.replaced = true;
    out.reason = std::move(parsed.error.reason);
    out.freshText = CreateNewDataUser(maxLevel);
    parsed = ParseUserData(out.freshText, maxLevel);
  }
  if (parsed.ok()) out.progress = std::move(*parsed.progress);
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
