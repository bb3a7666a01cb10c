#include "game/board/blocking.hpp"

#include <algorithm>

namespace game::board {
namespace {

constexpr std::uint16_t kRow = (1u << kGridColumns) - 1;  // columns 0 to 14
constexpr std::uint16_t kRightSideReadable = kRow >> 2;   // columns 0 to 12 have two columns on
constexpr std::uint16_t kLeftSideReadable = kRow & ~3u;   // columns 2 to 14

/// A row's cells and the cells left and right of them (not wrapping, the row is its own mask).
std::uint16_t Widen(std::uint16_t r) { return static_cast<std::uint16_t>((r | r << 1 | r >> 1) & kRow); }
std::uint16_t RowOf(const CellSet& s, int row) {
  return row < 0 || row >= kGridRows ? 0 : s.rows[static_cast<std::size_t>(row)];
}

}  // namespace

CellSet CellsOf(const Layer& layer) {
  CellSet s;
  for (int cell : layer) s.Add(cell);
  return s;
}

CellSet CoveredBy(const CellSet& layer) {
  CellSet out;
  for (int r = 0; r < kGridRows; ++r) {
    const std::uint16_t own = RowOf(layer, r);
    out.rows[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(
        Widen(RowOf(layer, r - 1)) | Widen(RowOf(layer, r + 1)) | ((own << 1 | own >> 1) & kRow));
  }
  return out;
}

CellSet HemmedBy(const CellSet& layer) {
  // A card is touched on the right by a card two columns on, in its own row or one row up or
  // down, and on the left likewise: so both sides read the three rows around the card's.
  CellSet out;
  for (int r = 0; r < kGridRows; ++r) {
    const std::uint16_t band = RowOf(layer, r - 1) | RowOf(layer, r) | RowOf(layer, r + 1);
    const std::uint16_t right = (band >> 2) & kRightSideReadable;
    const std::uint16_t left = (band << 2) & kLeftSideReadable;
    out.rows[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(right & left);
  }
  return out;
}

bool CheckCardInTopLayer(int p, const Layer& s) { return CoveredBy(CellsOf(s)).Holds(p); }

LockMasks LockMasksOf(std::span<const CellSet> layers) {
  LockMasks m;
  CellSet above;  // what the layers above the current one overlap, up to layer 3
  for (std::size_t l = std::min(layers.size(), m.covered.size()); l-- > 0;) {
    m.covered[l] = above;
    above |= CoveredBy(layers[l]);
    m.hemmed[l] = HemmedBy(layers[l]);
  }
  for (std::size_t l = m.hemmed.size(); l < layers.size(); ++l) m.hemmedHigher.push_back(HemmedBy(layers[l]));
  return m;
}

bool LockMasks::Locked(int layer, int cell) const {
  if (layer < 0) return false;
  const auto l = static_cast<std::size_t>(layer);
  if (l < covered.size()) return covered[l].Holds(cell) || hemmed[l].Holds(cell);
  return l - covered.size() < hemmedHigher.size() && hemmedHigher[l - covered.size()].Holds(cell);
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
