#include "game/board/blocking.hpp"


namespace game::board {
namespace {

// Row-wise shifts must not carry a card across the grid's edge into the next row.
CellSet ColumnsWhere(bool (*keep)(int column)) {
  CellSet s;
  for (int cell = 0; cell < kCellCount; ++cell) s[static_cast<std::size_t>(cell)] = keep(Column(cell));
  return s;
}
const CellSet kNotLastColumn = ColumnsWhere([](int c) { return c != kGridColumns - 1; });
const CellSet kNotFirstColumn = ColumnsWhere([](int c) { return c != 0; });
const CellSet kRightSideReadable = ColumnsWhere([](int c) { return c < kGridColumns - 2; });
const CellSet kLeftSideReadable = ColumnsWhere([](int c) { return c >= 2; });

/// The cells one column left and right of the given ones, not wrapping.
CellSet Sideways(const CellSet& s) { return ((s & kNotLastColumn) << 1) | ((s & kNotFirstColumn) >> 1); }

}  // namespace

CellSet CellsOf(const Layer& layer) {
  CellSet s;
  for (int cell : layer)
    if (InGrid(cell)) s.set(static_cast<std::size_t>(cell));
  return s;
}

CellSet CoveredBy(const CellSet& layer) {
  const CellSet rowsAround = (layer << kGridColumns) | (layer >> kGridColumns);
  return rowsAround | Sideways(layer) | Sideways(rowsAround);
}

CellSet HemmedBy(const CellSet& layer) {
  // A card at p is touched on the right by a card two columns on, in its row or one row up or
  // down; so it is touched when the card's row band (p, p - 15, p + 15) holds p + 2.
  const CellSet band = layer | (layer << kGridColumns) | (layer >> kGridColumns);
  const CellSet right = (band >> 2) & kRightSideReadable;
  const CellSet left = (band << 2) & kLeftSideReadable;
  return right & left;
}

bool CheckCardInTopLayer(int p, const Layer& s) {
  return InGrid(p) && CoveredBy(CellsOf(s))[static_cast<std::size_t>(p)];
}

bool CheckCardInLayer(int p, const Layer& s) {
  return InGrid(p) && HemmedBy(CellsOf(s))[static_cast<std::size_t>(p)];
}

bool IsCovered(const CardBase& card, const LayerPositions& positions) {
  // A layer emptied by play covers nothing, but the layers above it still count.
  for (int above = card.CardLayer + 1; above < kMaxLayers; ++above) {
    if (above >= static_cast<int>(positions.size())) break;
    if (CheckCardInTopLayer(card.Position, positions[static_cast<std::size_t>(above)])) return true;
  }
  return false;
}

LockMasks LockMasksOf(const std::vector<CellSet>& layers) {
  LockMasks m;
  m.covered.resize(layers.size());
  m.hemmed.resize(layers.size());
  CellSet above;  // what the layers above the current one overlap, up to layer 3
  for (std::size_t l = layers.size(); l-- > 0;) {
    m.covered[l] = above;
    if (l < static_cast<std::size_t>(kMaxLayers)) above |= CoveredBy(layers[l]);
    m.hemmed[l] = HemmedBy(layers[l]);
  }
  return m;
}

bool LockMasks::Locked(int layer, int cell) const {
  if (layer < 0 || layer >= static_cast<int>(covered.size()) || !InGrid(cell)) return false;
  const auto l = static_cast<std::size_t>(layer);
  const auto c = static_cast<std::size_t>(cell);
  return covered[l][c] || hemmed[l][c];
}

std::vector<CardSlot> CheckBlockPerCard(Board& board) {
  std::vector<CellSet> layers;
  layers.reserve(board.size());
  for (const auto& layer : board) {
    CellSet s;
    for (const CardBase& c : layer)
      if (InGrid(c.Position)) s.set(static_cast<std::size_t>(c.Position));
    layers.push_back(s);
  }
  const LockMasks masks = LockMasksOf(layers);
  std::vector<CardSlot> free;
  for (std::size_t l = 0; l < board.size(); ++l) {
    for (std::size_t s = 0; s < board[l].size(); ++s) {
      CardBase& card = board[l][s];
      // The side test reads the card's own layer by its CardLayer, as the lists are kept in step.
      card.CanClick = !masks.Locked(card.CardLayer, card.Position);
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
