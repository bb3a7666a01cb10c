/*
 * Deals a level's cards into layers. SetUpTable makes the paired cards, then FilterPerLayer draws
 * one layer distribution and hands both to LoopCreateMap. The layers are built bottom up, because
 * the candidate cells of one come from the cards already laid on the layer below. CandidateCells
 * holds the shrinking choice while PickLayer draws, and LayLayer then moves random cards from the
 * pool onto the picked cells.
 */
#include "game/board/layout.hpp"

#include <algorithm>
#include <array>

#include "game/board/grid.hpp"

namespace game::board {

LayerDistributions GenerateRandomMap() {
  LayerDistributions d;
  // Every entry must add up to twice CurMaxCardFor for its levels, such as 26 + 10 + 4 = 40 here
  // and 30 + 16 + 12 + 2 = 60 below. A smaller sum would leave cards unlaid, and a larger one
  // would run the pool dry.
  d.Random2 = {{40}, {32, 8}, {30, 10}, {26, 14}, {26, 10, 4}};
  d.Random3 = {{30, 20, 10}, {34, 16, 10}, {30, 16, 12, 2}};
  return d;
}

// The split at level 20 must match the one in FamilyFor, or the number of cards and the quotas
// would disagree.
int CurMaxCardFor(int level) { return level <= 20 ? 20 : 30; }

const Family& FamilyFor(const LayerDistributions& distributions, int level) {
  return level <= 20 ? distributions.Random2 : distributions.Random3;
}

std::vector<CardBase> InitListCard(int pairs, int faceCount) {
  faceCount = std::max(faceCount, 1);
  std::vector<CardBase> pool;
  pool.reserve(static_cast<std::size_t>(std::max(pairs, 0)) * 2);
  int k = 0;
  for (int i = 0; i < pairs; ++i) {
    // With 20 pairs and 8 faces, pairs 0 to 7 show pictures 0 to 7, pairs 8 to 15 repeat them and
    // pairs 16 to 19 show 0 to 3.
    if (k >= faceCount) k = 0;
    for (int twin = 0; twin < 2; ++twin) {
      CardBase card;
      card.CardIndex = k;
      // Taken before the push, so ids run from 0 without gaps; TableOf uses them as indexes into
      // its cards.
      card.Id = static_cast<int>(pool.size());
      pool.push_back(card);
    }
    ++k;
  }
  return pool;
}

std::vector<int> ResetIndexPerLayer(const Board& board, int layer) {
  std::vector<int> candidates;
  if (layer <= 0) {
    candidates.reserve(kCellCount);
    for (int cell = 0; cell < kCellCount; ++cell) candidates.push_back(cell);
    return candidates;
  }
  if (static_cast<std::size_t>(layer) > board.size()) return candidates;
  std::array<bool, kCellCount> seen{};
  for (const CardBase& below : board[static_cast<std::size_t>(layer - 1)]) {
    for (int cell : Neighbours(below.Position)) {
      if (seen[static_cast<std::size_t>(cell)]) continue;
      seen[static_cast<std::size_t>(cell)] = true;
      candidates.push_back(cell);
    }
  }
  return candidates;
}

CandidateCells::CandidateCells(std::vector<int> cells) : cells_(std::move(cells)) {
  where_.fill(-1);
  std::size_t kept = 0;
  // Compacts in place: kept never passes the read position, so no unread cell is overwritten.
  for (int cell : cells_) {
    if (!InGrid(cell) || where_[static_cast<std::size_t>(cell)] >= 0) continue;  // each cell once
    where_[static_cast<std::size_t>(cell)] = static_cast<int>(kept);
    cells_[kept++] = cell;
  }
  cells_.resize(kept);
}

void CandidateCells::Remove(int cell) {
  if (!InGrid(cell)) return;
  const int at = where_[static_cast<std::size_t>(cell)];
  if (at < 0) return;
  const int last = cells_.back();
  cells_[static_cast<std::size_t>(at)] = last;
  where_[static_cast<std::size_t>(last)] = at;
  cells_.pop_back();
  // Cleared last because the removed cell may itself be the last one, and the where_ write before
  // the pop has then just given it a place again. With {5, 9, 7}, removing 5 leaves {7, 9} with 7
  // at place 0.
  where_[static_cast<std::size_t>(cell)] = -1;
}

void FilterListIndex(CandidateCells& candidates, int value) {
  candidates.Remove(value);
  for (int n : Neighbours(value)) candidates.Remove(n);
}

std::vector<int> PickLayer(std::vector<int> list, int quota, engine::Random& rng) {
  CandidateCells candidates(std::move(list));
  std::vector<int> cells;
  cells.reserve(static_cast<std::size_t>(std::max(quota, 0)));
  // A pick takes out at most nine cells, so a full grid of 225 lasts for at least 25 picks;
  // reaching 40 depends on how tightly they fall.
  for (int attempt = 0; attempt < quota; ++attempt) {
    const std::vector<int>& left = candidates.cells();
    if (left.empty()) break;  // every later attempt fails too
    const int cell = left[static_cast<std::size_t>(rng.Range(static_cast<int>(left.size())))];
    cells.push_back(cell);
    FilterListIndex(candidates, cell);
  }
  return cells;
}

void LayLayer(Board& board, int layer, const std::vector<int>& cells,
              std::vector<CardBase>& pool, engine::Random& rng) {
  if (layer < 0) return;
  if (board.size() <= static_cast<std::size_t>(layer)) board.resize(static_cast<std::size_t>(layer) + 1);
  auto& list = board[static_cast<std::size_t>(layer)];
  for (int cell : cells) {
    if (pool.empty()) return;
    const auto it = pool.begin() + rng.Range(static_cast<int>(pool.size()));
    CardBase card = *it;
    pool.erase(it);
    card.CardLayer = layer;
    card.Position = cell;
    list.push_back(card);
  }
}

std::vector<std::vector<int>> FixedLayoutCells(const LayerQuota& quota) {
  std::vector<std::vector<int>> layers;
  std::array<bool, kCellCount> below{};
  for (std::size_t l = 0; l < quota.size(); ++l) {
    // Cells two apart never touch within a layer, and the alternating parity sets each cell
    // diagonally to cells of the layer below. For a quota of 30, layer 0 fills rows 0, 2 and 4
    // with 8 cells each and takes 6 from row 6.
    const int parity = static_cast<int>(l % 2);
    std::vector<int> cells;
    std::array<bool, kCellCount> here{};
    for (int row = parity; row < kGridRows && static_cast<int>(cells.size()) < quota[l]; row += 2) {
      for (int col = parity; col < kGridColumns && static_cast<int>(cells.size()) < quota[l]; col += 2) {
        const int cell = Cell(row, col);
        bool rests = l == 0;
        for (int n : Neighbours(cell)) rests = rests || below[static_cast<std::size_t>(n)];
        if (!rests) continue;
        cells.push_back(cell);
        here[static_cast<std::size_t>(cell)] = true;
      }
    }
    below = here;
    layers.push_back(std::move(cells));
  }
  return layers;
}

Board LoopCreateMap(const LayerQuota& quota, std::vector<CardBase> pool, engine::Random& rng) {
  // A layer's random picks can run out of candidates before its quota (the 40-card bottom layer
  // now and then does). The cards left in the pool would have no place, their partners could
  // never be matched and the table could never be cleared. So a short layer is picked again, a
  // layout that stays short starts over, and the fixed layout, which always fits, ends the search.
  const std::vector<CardBase> fullPool = pool;
  for (int layout = 0; layout < kLayoutTries; ++layout) {
    Board board;
    // An abandoned layout may have taken cards out of the pool, so each try starts from the full
    // set.
    pool = fullPool;
    bool complete = true;
    for (std::size_t l = 0; l < quota.size() && complete; ++l) {
      const int layer = static_cast<int>(l);
      board.emplace_back();
      const std::vector<int> candidates = ResetIndexPerLayer(board, layer);
      std::vector<int> cells;
      for (int pick = 0; pick < kLayerPickTries; ++pick) {
        cells = PickLayer(candidates, quota[l], rng);
        if (static_cast<int>(cells.size()) >= quota[l]) break;
      }
      if (static_cast<int>(cells.size()) < quota[l]) {
        complete = false;
        break;
      }
      // Cards leave the pool only once the layer has all its cells, so picking a layer again costs
      // none.
      LayLayer(board, layer, cells, pool, rng);
    }
    if (complete) return board;
  }
  Board board;
  pool = fullPool;
  const auto cells = FixedLayoutCells(quota);
  for (std::size_t l = 0; l < cells.size(); ++l) LayLayer(board, static_cast<int>(l), cells[l], pool, rng);
  return board;
}

Board FilterPerLayer(const LayerDistributions& distributions, int level,
                     std::vector<CardBase> pool, engine::Random& rng) {
  const Family& family = FamilyFor(distributions, level);
  // An empty family offers no index to draw, so the result is a board without layers.
  if (family.empty()) return {};
  const auto& entry = family[static_cast<std::size_t>(rng.Range(static_cast<int>(family.size())))];
  return LoopCreateMap(entry, std::move(pool), rng);
}

Board SetUpTable(const LayerDistributions& distributions, int level, int faceCount,
                 engine::Random& rng) {
  return FilterPerLayer(distributions, level, InitListCard(CurMaxCardFor(level), faceCount), rng);
}

}  // namespace game::board
