#pragma once
// The plain model of a table: card records and the lists that say which card lies where.
#include <vector>

namespace game::board {

/// The record of one card.
struct CardBase {
  int CardIndex = 0;   ///< picture number; two cards match when these are equal
  int CardLayer = 0;   ///< 0 = bottom, at most 3
  bool CanClick = false;  ///< free: not covered from above and not hemmed in on both sides
  int Position = 0;    ///< cell 0 to 224
  int Id = -1;         ///< number of the card in making order, so a view can find its record
};

/// Positions of the cards of one layer, in list order.
using Layer = std::vector<int>;
/// Entry L lists the cards now lying on layer L, in list order.
using Board = std::vector<std::vector<CardBase>>;

}  // namespace game::board
