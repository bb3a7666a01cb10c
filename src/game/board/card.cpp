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

std::optional<CardSlot> FindCard(const Board& board, int id) {
  for (std::size_t l = 0; l < board.size(); ++l) {
    for (std::size_t s = 0; s < board[l].size(); ++s) {
      if (board[l][s].Id == id) return CardSlot{static_cast<int>(l), static_cast<int>(s)};
    }
  }
  return std::nullopt;
}

std::optional<CardBase> TakeCard(Board& board, int id) {
  const auto slot = FindCard(board, id);
  if (!slot) return std::nullopt;
  auto& layer = board[static_cast<std::size_t>(slot->layer)];
  const auto it = layer.begin() + slot->slot;
  CardBase card = *it;
  layer.erase(it);
  return card;
}

void PutBackCard(Board& board, const CardBase& card) {
  if (card.CardLayer < 0) return;
  const auto layer = static_cast<std::size_t>(card.CardLayer);
  if (board.size() <= layer) board.resize(layer + 1);
  board[layer].push_back(card);
}

}  // namespace game::board
