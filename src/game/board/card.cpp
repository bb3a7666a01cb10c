/*
 * Summarises a board in two ways, both recomputed from its layers on each call, and an empty layer
 * still keeps its entry in the index.
 */
#include "game/board/card.hpp"

namespace game::board {

LayerPositions PositionsOf(const Board& board) {
  LayerPositions out(board.size());
  for (std::size_t l = 0; l < board.size(); ++l) {
    out[l].reserve(board[l].size());
    for (const CardBase& card : board[l]) out[l].push_back(card.Position);
  }
  return out;
}

int CardCount(const Board& board) {
  std::size_t n = 0;
  for (const auto& layer : board) n += layer.size();
  return static_cast<int>(n);
}

}  // namespace game::board
