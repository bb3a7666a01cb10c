#include "game/board/shuffle.hpp"

#include "game/board/grid.hpp"
#include "game/board/layout.hpp"

namespace game::board {

std::vector<int> ShufflePictures(std::vector<int> snapshot, engine::Random& rng) {
  std::vector<int> dealt;
  dealt.reserve(snapshot.size());
  while (!snapshot.empty()) {
    const auto it = snapshot.begin() + rng.Range(static_cast<int>(snapshot.size()));
    dealt.push_back(*it);
    snapshot.erase(it);
  }
  return dealt;
}

ShuffleRequest ClassifyShuffleRequest(int continousShuffle) {
  return ShuffleRequest{continousShuffle <= 0, continousShuffle + 1 > kShufflesBeforeRelay};
}

std::vector<int> PickRelayCells(int count, engine::Random& rng) {
  // Random picking can stop well below 60 cards; cards left without a cell could never be taken
  // and the table could never be cleared. The grid holds 64 cards of even row and column, and a
  // table has at most 60, so the fixed cells always take everyone.
  std::vector<int> cells;
  for (int pick = 0; pick < kRelayPickTries; ++pick) {
    cells = PickLayer(ResetIndexPerLayer({}, 0), count, rng);
    if (static_cast<int>(cells.size()) >= count) return cells;
  }
  cells = FixedLayoutCells({count}).front();
  return cells;
}

Board RandomRemainCard(const Board& board, engine::Random& rng) {
  std::vector<CardBase> cards;
  for (const auto& layer : board) cards.insert(cards.end(), layer.begin(), layer.end());
  const std::vector<int> cells = PickRelayCells(static_cast<int>(cards.size()), rng);
  Board flat(1);
  for (std::size_t j = 0; j < cards.size() && j < cells.size(); ++j) {
    CardBase card = cards[j];
    card.CardLayer = 0;
    card.Position = cells[j];
    flat[0].push_back(card);
  }
  return flat;
}

}  // namespace game::board
