/*
 * Turns a table in progress into lines of text and back, and keeps that text under one preference
 * key. The parser takes the header lines off the front of a shrinking view in the order the writer
 * put them, then hands the remainder to the table reader. It stops at the first line that does not
 * fit and returns the reason, which LoadTable logs.
 */
#include "game/flow/table_record.hpp"

#include <charconv>

#include "engine/log.hpp"
#include "game/board/table_text.hpp"
#include "names/pref_keys.hpp"

namespace game::flow {

namespace pref = names::pref;

namespace {

/// Takes the first line off `rest`; false when there is none.
bool TakeLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  // A last line without a newline still counts: end is then npos, so the line takes everything and
  // rest becomes empty.
  const std::size_t end = rest.find('\n');
  line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return true;
}

template <class T>
bool Number(std::string_view s, T& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be the number: "25x" stops before the end and fails, as does a value too
  // large for T.
  return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

/// A header line "word N": N, or nothing.
template <class T>
std::optional<T> Header(std::string_view& rest, std::string_view word) {
  std::string_view line;
  // The space is part of the comparison, so "levels 999" is not taken for "level": its first six
  // characters are "levels", not "level ". A match also proves the line long enough for the substr
  // below.
  if (!TakeLine(rest, line) || line.substr(0, word.size() + 1) != std::string(word) + " ") return std::nullopt;
  T v{};
  if (!Number(line.substr(word.size() + 1), v)) return std::nullopt;
  return v;
}

}  // namespace

std::string TableRecordText(const TableRecord& r) {
  return "version " + std::to_string(kTableRecordVersion) + "\nlevels " + std::to_string(r.levels) + "\nlevel " +
         std::to_string(r.level) + "\nrandom " + std::to_string(r.seed) + ' ' + std::to_string(r.draws) + '\n' +
         game::board::TableText(r.table);
}

ParsedTableRecord ParseTableRecord(std::string_view text, int levels) {
  std::string_view rest = text;
  const auto version = Header<int>(rest, "version");
  if (!version) return {std::nullopt, "no version line"};
  if (*version != kTableRecordVersion) return {std::nullopt, "version " + std::to_string(*version) + ", not " +
                                                             std::to_string(kTableRecordVersion)};
  const auto count = Header<int>(rest, "levels");
  if (!count) return {std::nullopt, "no level count"};
  if (*count != levels)
    return {std::nullopt, "a record of " + std::to_string(*count) + " levels, not " + std::to_string(levels)};
  const auto level = Header<int>(rest, "level");
  if (!level || *level < 1 || *level > levels) return {std::nullopt, "no level from 1 to " + std::to_string(levels)};
  std::string_view line;
  TableRecord r;
  r.levels = *count;
  r.level = *level;
  if (!TakeLine(rest, line) || line.substr(0, 7) != "random ") return {std::nullopt, "no random state"};
  line.remove_prefix(7);
  const std::size_t space = line.find(' ');
  // For "random 3184 2201" the space is at 4 once the prefix is off, giving seed 3184 and draws
  // 2201. A count of exactly kMostDraws still passes.
  if (space == std::string_view::npos || !Number(line.substr(0, space), r.seed) ||
      !Number(line.substr(space + 1), r.draws) || r.draws > kMostDraws)
    return {std::nullopt, "the random state does not read"};
  game::board::ReadTableResult table = game::board::ReadTable(rest);
  if (!table.table) return {std::nullopt, "the table: " + table.error};
  r.table = std::move(*table.table);
  return {std::move(r), {}};
}

void StoreTable(engine::PreferenceStore& store, const TableRecord& record) {
  pref::Set(store, pref::TableData, TableRecordText(record));
}

void ForgetTable(engine::PreferenceStore& store) {
  const std::optional<engine::PreferenceStore::Entry> stored = store.Find(pref::TableData.name);
  if (!stored || (stored->type == engine::PreferenceStore::Type::String && stored->value.empty())) return;
  pref::Set(store, pref::TableData, "");
}

std::optional<TableRecord> LoadTable(engine::PreferenceStore& store, int levels) {
  const std::optional<engine::PreferenceStore::Entry> stored = store.Find(pref::TableData.name);
  if (!stored) return std::nullopt;
  const bool text = stored->type == engine::PreferenceStore::Type::String;
  if (text && stored->value.empty()) return std::nullopt;
  ParsedTableRecord parsed = text ? ParseTableRecord(stored->value, levels) : ParsedTableRecord{std::nullopt, "no text"};
  if (parsed.record) return std::move(parsed.record);
  // The copy is made before the key is emptied, so the unreadable value is not lost. The next load
  // then meets an empty text and returns early, with no second copy or log line.
  store.Put(pref::TableDataBackup.name, *stored);
  pref::Set(store, pref::TableData, "");
  engine::Log("the table in progress does not read (" + parsed.error + "); set aside under " +
              std::string(pref::TableDataBackup.name) + ", the game starts without it");
  return std::nullopt;
}

}  // namespace game::flow
