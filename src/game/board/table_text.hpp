#pragma once
// A table as text, to store it while it is played and lay it again later. One line per item,
// a word then decimal numbers:
//
//   cards 4                 how many cards were made
//   card 0 7 0 17 1         id, picture, layer, cell, 1 when lying on the table
//   layer 0 0 1 3           layer number, then the ids lying on it in list order
//   laid 0 1 2 3            ids in laying order, taken ones too
//   undo 2 5                the taken pairs, oldest first, two ids each
//   run 0 0 0 0             shuffle requests, forced run, re-lay due, deals not yet made
//   tuning 6000 1 10 60 60 1000 4 3   the score's numbers, the tick in milliseconds, the stars'
//   score 5980
//   clock 12
//   highlight 0
//
// The free cards are not stored: laying the table again recomputes them. The selection, the
// status and what is animating are not part of it either.
#include <optional>
#include <string>
#include <string_view>

#include "game/board/table.hpp"

namespace game::board {

/// The text of a table.
std::string TableText(const Table& table);

/// A table read back, or why the text is none.
struct ReadTableResult {
  std::optional<Table> table;
  std::string error;  ///< one line, when the text is no table
};

/// Reads a table written by TableText. Refused, with the first fault: an unknown or missing
/// line, a number that does not read, a card outside the grid or above the top layer, a card
/// listed twice or lying where its record does not say, two cards on one cell of a layer, an
/// undo naming a card on the table, pictures on the table that do not pair up, a tuning that
/// whose tick is shorter than 10 ms. What it returns can be laid as it is.
ReadTableResult ReadTable(std::string_view text);

/// The most cards a table is made with: a re-lay must find each of them a cell of its own on
/// one layer, and the fixed flat layout has 64 (a level makes at most 60).
inline constexpr int kMostCards = 64;

}  // namespace game::board
