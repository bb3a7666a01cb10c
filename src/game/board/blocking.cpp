#include "game/board/blocking.hpp"

#include <algorithm>

#include "game/board/grid.hpp"

namespace game::board {
namespace {

bool Holds(const Layer& layer, int cell) {
  return std::find(layer.begin(), layer.end(), cell) != layer.end();
}

}  // namespace

bool CheckCardInTopLayer(int p, const Layer& s) {
  if (s.empty()) return false;
  if (Holds(s, p + 15) || Holds(s, p - 15)) return true;
  if (Column(p) != 14 && (Holds(s, p + 16) || Holds(s, p - 14) || Holds(s, p + 1))) return true;
  if (Column(p) != 0 && (Holds(s, p + 14) || Holds(s, p - 16) || Holds(s, p - 1))) return true;
  return false;
}

bool CheckCardInLayer(int p, const Layer& s) {
  const int col = Column(p);
  const bool right = col != 13 && col != 14 && (Holds(s, p + 2) || Holds(s, p + 17) || Holds(s, p - 13));
  const bool left = col != 0 && col != 1 && (Holds(s, p - 2) || Holds(s, p + 13) || Holds(s, p - 17));
  return right && left;
}

bool IsCovered(const CardBase& card, const LayerPositions& positions) {
  // A layer emptied by play covers nothing, but the layers above it still count.
  for (int above = card.CardLayer + 1; above < 4; ++above) {
    if (above >= static_cast<int>(positions.size())) break;
    if (CheckCardInTopLayer(card.Position, positions[static_cast<std::size_t>(above)])) return true;
  }
  return false;
}

std::vector<CardSlot> CheckBlockPerCard(Board& board) {
  const LayerPositions positions = PositionsOf(board);
  std::vector<CardSlot> free;
  for (std::size_t l = 0; l < board.size(); ++l) {
    for (std::size_t s = 0; s < board[l].size(); ++s) {
      CardBase& card = board[l][s];
      // The side test reads the card's own layer by its CardLayer, as the lists are kept in step.
      const auto own = static_cast<std::size_t>(card.CardLayer);
      const bool locked = IsCovered(card, positions) ||
                          (own < positions.size() && CheckCardInLayer(card.Position, positions[own]));
      card.CanClick = !locked;
      if (card.CanClick) free.push_back({static_cast<int>(l), static_cast<int>(s)});
    }
  }
  return free;
}

std::vector<int> PicturesOf(const Board& board, std::span<const CardSlot> cards) {
  std::vector<int> out;
  out.reserve(cards.size());
  for (const CardSlot& c : cards) {
    out.push_back(board[static_cast<std::size_t>(c.layer)][static_cast<std::size_t>(c.slot)].CardIndex);
  }
  return out;
}

std::optional<HintPair> FindHintPair(std::span<const int> pictures) {
  // At most 60 cards: a quadratic walk is cheaper than a set here.
  for (std::size_t b = 1; b < pictures.size(); ++b) {
    for (std::size_t a = 0; a < b; ++a) {
      if (pictures[a] == pictures[b]) return HintPair{static_cast<int>(a), static_cast<int>(b)};
    }
  }
  return std::nullopt;
}

bool OnCheckLose(std::span<const int> freePictures) { return !FindHintPair(freePictures).has_value(); }

AfterCheck DecideAfterCheck(std::span<const int> freePictures) {
  if (freePictures.empty()) return AfterCheck::Win;
  return OnCheckLose(freePictures) ? AfterCheck::Shuffle : AfterCheck::ShowTable;
}

}  // namespace game::board
