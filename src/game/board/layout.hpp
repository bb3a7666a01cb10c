#pragma once
// Laying a level's table: the cards in pairs, the layer distributions, the candidate cells of a
// layer, the random picking of its cells and the laying of cards from the pool onto them.
// Each step is a plain function, so the play controller can follow it; LoopCreateMap and
// SetUpTable put the steps together and guarantee that every card is laid.
#include <array>
#include <vector>

#include "engine/random.hpp"
#include "game/board/card.hpp"
#include "game/board/grid.hpp"

namespace game::board {

/// Cards per layer, bottom first.
using LayerQuota = std::vector<int>;
using Family = std::vector<LayerQuota>;

/// The two families of layer distributions, built once by the controller.
struct LayerDistributions {
  Family Random2;  ///< levels 1 to 20, 40 cards
  Family Random3;  ///< levels 21 and above, 60 cards
};

/// Builds Random2 and Random3.
LayerDistributions GenerateRandomMap();

/// Pairs on the table of a level: 20 up to level 20, 30 above.
int CurMaxCardFor(int level);

/// The family a level draws its distribution from.
const Family& FamilyFor(const LayerDistributions& distributions, int level);

/// Makes the cards of a table, two per pair, first card of a pair first. Pair i shows picture
/// i modulo faceCount, so with fewer faces than pairs some pictures are shown by two pairs.
/// Ids follow making order. A face list cannot be empty; faceCount < 1 is taken as 1.
std::vector<CardBase> InitListCard(int pairs, int faceCount);

/// Candidate cells of a layer. Layer 0: every cell. Layer L >= 1: every in-grid cell around a
/// card of layer L - 1, each once, in the order of that layer's cards. Since cards of one layer
/// are never neighbours, a cell of the layer below is never a candidate.
std::vector<int> ResetIndexPerLayer(const Board& board, int layer);

/// The candidate cells of a layer while its cells are picked: each in-grid cell once, in list
/// order to begin with. A cell leaves by taking the last one's place, so that removing one costs
/// no search; picks stay uniform over the cells left, whatever their order.
class CandidateCells {
 public:
  explicit CandidateCells(std::vector<int> cells);
  const std::vector<int>& cells() const { return cells_; }
  /// Takes `cell` out; a cell that is not a candidate is ignored.
  void Remove(int cell);

 private:
  std::vector<int> cells_;
  std::array<int, kCellCount> where_;  ///< each cell's place in cells_, -1 when it is none
};

/// Removes a cell and its eight neighbours from the candidates; other cells are ignored.
void FilterListIndex(CandidateCells& candidates, int value);

/// Picks the cells of one layer: exactly `quota` attempts, each taking a candidate at a uniformly
/// random index and filtering it out with its neighbours. An attempt with no candidate left fails
/// and draws nothing, so the result may hold fewer than `quota` cells.
std::vector<int> PickLayer(std::vector<int> candidates, int quota, engine::Random& rng);

/// Lays one layer: each cell, in pick order, takes the card at a uniformly random index of the
/// pool. The card gets the layer and the cell, goes to the end of board[layer] and leaves the
/// pool. Stops early if the pool runs dry.
void LayLayer(Board& board, int layer, const std::vector<int>& cells,
              std::vector<CardBase>& pool, engine::Random& rng);

/// A layout that needs no luck, for when random picking keeps falling short: even layers on the
/// cells of even row and even column (8 x 8 = 64 cells), odd layers on odd row and odd column,
/// each layer filled row by row with cells that rest on a card of the layer below.
std::vector<std::vector<int>> FixedLayoutCells(const LayerQuota& quota);

/// How often a short layer is picked again before the whole layout starts over, and how often
/// the layout starts over before the fixed layout is used.
inline constexpr int kLayerPickTries = 8;
inline constexpr int kLayoutTries = 8;

/// Lays a whole distribution: for each layer, its candidates, its picks, then its cards.
/// Every card of the pool is laid when the quota adds up to the pool's size and the fixed layout
/// can hold it (every built-in distribution can).
Board LoopCreateMap(const LayerQuota& quota, std::vector<CardBase> pool, engine::Random& rng);

/// Picks one entry of the level's family at a uniformly random index and lays it.
Board FilterPerLayer(const LayerDistributions& distributions, int level,
                     std::vector<CardBase> pool, engine::Random& rng);

/// The rules' part of a table set-up: the cards of the level, then FilterPerLayer.
Board SetUpTable(const LayerDistributions& distributions, int level, int faceCount,
                 engine::Random& rng);

}  // namespace game::board
