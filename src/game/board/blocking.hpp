#pragma once
// Which cards may be taken. A card is locked while a card of a higher layer overlaps it or while
// cards of its own layer touch it on both the left and the right; every other card is free.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/board/card.hpp"
#include "game/board/grid.hpp"

namespace game::board {

/// A set of cells: one 15-bit mask per grid row, bit c for column c.
struct CellSet {
  std::array<std::uint16_t, kGridRows> rows{};

  void Add(int cell) {
    if (InGrid(cell)) rows[static_cast<std::size_t>(Row(cell))] |= static_cast<std::uint16_t>(1u << Column(cell));
  }
  bool Holds(int cell) const {
    return InGrid(cell) && (rows[static_cast<std::size_t>(Row(cell))] >> Column(cell) & 1u) != 0;
  }
  CellSet& operator|=(const CellSet& o) {
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] |= o.rows[r];
    return *this;
  }
};

/// The cells of one layer's cards.
CellSet CellsOf(const Layer& layer);
/// The cells a layer's cards overlap: the eight cells around each card (not the card's own).
CellSet CoveredBy(const CellSet& layer);
/// The cells whose card, lying on this layer, would be hemmed in by the layer's cards on both
/// sides: cards two columns away, rows differing by at most one. Cards in the two leftmost and
/// the two rightmost columns are never hemmed in.
CellSet HemmedBy(const CellSet& layer);

/// True when a card of the layer whose positions are `layer` lies on one of the eight cells
/// around `position`, i.e. overlaps the card there.
bool CheckCardInTopLayer(int position, const Layer& layer);

/// For every layer of a table, the cells where a card of that layer is locked: overlapped by a
/// card of a layer above (up to layer 3), or hemmed in on both sides within its own layer.
struct LockMasks {
  std::array<CellSet, kMaxLayers> covered{};
  std::array<CellSet, kMaxLayers> hemmed{};
  std::vector<CellSet> hemmedHigher;  ///< layers above 3 (only hand-made tables have them)
  bool Locked(int layer, int cell) const;
};
/// `layers[L]` holds the cells of layer L's cards.
LockMasks LockMasksOf(std::span<const CellSet> layers);

/// True when no two of the free cards show the same picture.
bool OnCheckLose(std::span<const int> freePictures);

/// The pair the hint shows, as indices into the free cards: `second` is the first card whose
/// picture was seen before, `first` the first card with that picture.
struct HintPair {
  int first = 0;
  int second = 0;
  friend bool operator==(const HintPair&, const HintPair&) = default;
};
std::optional<HintPair> FindHintPair(std::span<const int> freePictures);

/// How the game goes on after a recomputation.
enum class AfterCheck {
  Win,        ///< no free card: the table is cleared
  Shuffle,    ///< free cards but no pair among them
  ShowTable,  ///< a free pair exists: show the table and unlock input
};
AfterCheck DecideAfterCheck(std::span<const int> freePictures);

}  // namespace game::board
