#pragma once
// The table in progress, stored beside the progress record under "TABLE_DATA" so that a closed
// window, a kill or a discarded tab costs the player nothing of the level being played:
//
//   version 1
//   levels 999              the level count the record belongs to
//   level 25
//   random 3184 2201        the rules' seed and the numbers drawn from it since
//   cards 60                ... the table's lines (game/board/table_text.hpp)
//
// A level the player leaves (Retry, Levels, the win) empties it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/preferences.hpp"
#include "game/board/table.hpp"

namespace game::flow {

inline constexpr int kTableRecordVersion = 1;
/// More draws than any run makes; a record claiming more would stall the start winding the
/// random stream forward.
inline constexpr std::uint64_t kMostDraws = 100'000'000;

struct TableRecord {
  int levels = 0;
  int level = 0;
  std::uint32_t seed = 0;
  std::uint64_t draws = 0;
  game::board::Table table;
};

/// The text stored for a record.
std::string TableRecordText(const TableRecord& record);

/// A record read back, or why it is none.
struct ParsedTableRecord {
  std::optional<TableRecord> record;
  std::string error;  ///< one line
};
/// Reads a record of this version whose level count is `levels` and whose level is one of them.
ParsedTableRecord ParseTableRecord(std::string_view text, int levels);

/// Stores the table in progress (through the store's own held-write path).
void StoreTable(engine::PreferenceStore& store, const TableRecord& record);
/// Nothing is left to come back to. Writes only when something is stored.
void ForgetTable(engine::PreferenceStore& store);
/// The stored table, when there is one that reads. A value that does not read (of another
/// version or level count included) is kept under "TABLE_DATA_BACKUP", the record emptied, and
/// one line logged; play then starts as without it.
std::optional<TableRecord> LoadTable(engine::PreferenceStore& store, int levels);

}  // namespace game::flow
