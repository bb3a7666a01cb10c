/*
 * Checks how a table is generated, from grid arithmetic up to whole boards. ResetIndexPerLayer
 * gives the cells a layer may use, PickLayer draws cells from them that do not touch, and LayLayer
 * puts cards from the InitListCard pool on those cells. Each layer's candidates depend on the
 * layer below, so picking and laying must alternate. LoopCreateMap runs that sequence for one
 * quota, and SetUpTable does so for a level. Random generators get fixed seeds, so a failure can
 * be repeated.
 */
#include "game/board/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "game/board/grid.hpp"
#include "game/board/table.hpp"
#include "table_checks.hpp"

namespace game::board {
namespace {

using testing::MakeBoard;
using testing::ValidTable;

// Drops order and duplicates, so comparing its size with the vector's shows whether a cell was
// listed twice.
std::set<int> AsSet(const std::vector<int>& v) { return {v.begin(), v.end()}; }

TEST(Grid, NeighboursStayOnTheGrid) {
  // A cell is row * 15 + column: 0, 14 and 224 are corners, 15 is row 1 at the left edge, and 112
  // is the centre.
  EXPECT_EQ(Neighbours(0).size(), 3u);
  EXPECT_EQ(Neighbours(224).size(), 3u);
  EXPECT_EQ(Neighbours(14).size(), 3u);
  EXPECT_EQ(Neighbours(15).size(), 5u);
  EXPECT_EQ(Neighbours(112).size(), 8u);
  // Column 14 and column 0 of the next row are not neighbours.
  EXPECT_FALSE(AreNeighbours(14, 15));
  EXPECT_FALSE(AreNeighbours(29, 15));
  // 29 is row 1, column 14 and 43 is row 2, column 13, so they touch diagonally.
  EXPECT_TRUE(AreNeighbours(29, 15 + 28));
}

TEST(FilterListIndex, RemovesTheCellAndItsNeighboursWithoutWrapping) {
  struct Case {
    int value;
    std::set<int> removed;
  };
  const std::vector<Case> cases = {
      {112, {96, 97, 98, 111, 112, 113, 126, 127, 128}},
      {15, {0, 1, 15, 16, 30, 31}},       // column 0: 14 and 29 stay
      {29, {13, 14, 28, 29, 43, 44}},     // column 14: 15, 30 and 45 stay
      {0, {0, 1, 15, 16}},
      {224, {208, 209, 223, 224}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CandidateCells candidates(ResetIndexPerLayer({}, 0));
    FilterListIndex(candidates, c.value);
    std::set<int> removed;
    // What was removed is the whole grid minus what is left, which works because the candidates
    // started as all 225 cells.
    for (int cell = 0; cell < kCellCount; ++cell) removed.insert(cell);
    for (int cell : candidates.cells()) removed.erase(cell);
    EXPECT_EQ(removed, c.removed);
  }
  CandidateCells few({5, 200});
  FilterListIndex(few, 112);  // cells that are not candidates are ignored
  EXPECT_EQ(few.cells(), (std::vector<int>{5, 200}));
}

TEST(Candidates, LayerZeroIsTheWholeGrid) {
  const auto c = ResetIndexPerLayer({}, 0);
  ASSERT_EQ(c.size(), 225u);
  EXPECT_EQ(c.front(), 0);
  EXPECT_EQ(c.back(), 224);
}

TEST(Candidates, UpperLayerIsTheRingAroundTheLayerBelowEachCellOnce) {
  // 32 and 34 share 18, 33 and 48; 0 in the corner has three neighbours.
  const Board board = MakeBoard({{32, 34, 0}});
  const auto c = ResetIndexPerLayer(board, 1);
  EXPECT_EQ(c.size(), AsSet(c).size());
  // The three cards have 8 + 8 + 3 = 19 neighbours. Besides the three shared cells above, 16
  // touches both 32 and 0, so 15 distinct cells remain.
  EXPECT_EQ(AsSet(c), (std::set<int>{16, 17, 18, 31, 33, 46, 47, 48, 19, 20, 35, 49, 50, 1, 15}));
  // The board has no layer 1, so layer 2 has nothing to rest on and gets no candidates.
  EXPECT_TRUE(ResetIndexPerLayer(board, 2).empty());
}

TEST(Picking, StopsWhenCandidatesRunOutAndNeverPicksNeighbours) {
  engine::Random rng(7);
  EXPECT_EQ(PickLayer({0, 1, 15, 16}, 3, rng).size(), 1u);  // one pick fills the corner
  const auto cells = PickLayer(ResetIndexPerLayer({}, 0), 70, rng);
  // A 2 by 2 block can hold only one pick, and 8 by 8 such blocks cover the 15 by 15 grid, hence
  // at most 64. Asking for 70 therefore forces picking to go on until no candidate is left, which
  // the last loop relies on.
  EXPECT_LE(cells.size(), 64u);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      EXPECT_FALSE(AreNeighbours(cells[i], cells[j]) || cells[i] == cells[j]);
    }
  }
  // Random picking leaves no candidate: every cell is picked or next to a pick.
  for (int cell = 0; cell < kCellCount; ++cell) {
    const bool reached = std::any_of(cells.begin(), cells.end(),
                                     [&](int p) { return p == cell || AreNeighbours(p, cell); });
    EXPECT_TRUE(reached) << cell;
  }
}

TEST(Picking, FirstPickIsUniformOverCandidates) {
  engine::Random rng(11);
  std::map<int, int> seen;
  const int n = 30000;
  for (int i = 0; i < n; ++i) ++seen[PickLayer({10, 50, 90}, 1, rng).at(0)];
  ASSERT_EQ(seen.size(), 3u);
  // About 10000 picks are expected per cell, with 1000 either way allowed; the standard deviation
  // is only about 82.
  for (const auto& [cell, count] : seen) EXPECT_NEAR(count, n / 3, n / 30) << cell;
}

TEST(Cards, PairsShowPicturesModuloTheFaceCount) {
  const auto pool = InitListCard(30, 25);
  ASSERT_EQ(pool.size(), 60u);
  std::map<int, int> perPicture;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    EXPECT_EQ(pool[i].Id, static_cast<int>(i));
    // Cards 2k and 2k + 1 form a pair. Cards 50 and 51 are pair 25, which wraps round to picture
    // 0.
    EXPECT_EQ(pool[i].CardIndex, static_cast<int>(i / 2) % 25);
    ++perPicture[pool[i].CardIndex];
  }
  ASSERT_EQ(perPicture.size(), 25u);
  // Pairs 25 to 29 reuse pictures 0 to 4, so those five lie on four cards and the rest on two.
  for (const auto& [picture, count] : perPicture) EXPECT_EQ(count, picture < 5 ? 4 : 2) << picture;
}

TEST(Distributions, FamiliesByLevel) {
  const auto d = GenerateRandomMap();
  for (const auto& e : d.Random2) EXPECT_EQ(std::accumulate(e.begin(), e.end(), 0), 40);
  for (const auto& e : d.Random3) EXPECT_EQ(std::accumulate(e.begin(), e.end(), 0), 60);
  for (const Family* f : {&d.Random2, &d.Random3}) {
    for (const auto& e : *f) EXPECT_LE(e.size(), 4u);
  }
  EXPECT_EQ(d.Random2.size(), 5u);
  EXPECT_EQ(d.Random3.size(), 3u);
  // The value counts pairs, not cards: 20 and 30 match the family sums of 40 and 60. Level 20 is
  // the last of the smaller tables.
  EXPECT_EQ(CurMaxCardFor(20), 20);
  EXPECT_EQ(CurMaxCardFor(21), 30);
  EXPECT_EQ(CurMaxCardFor(999), 30);
  // Comparing addresses requires FamilyFor to return a reference into the distributions it was
  // given, not a copy.
  EXPECT_EQ(&FamilyFor(d, 20), &d.Random2);
  EXPECT_EQ(&FamilyFor(d, 21), &d.Random3);
}

TEST(Laying, FixedLayoutHoldsEveryDistribution) {
  const auto d = GenerateRandomMap();
  for (const Family* f : {&d.Random2, &d.Random3}) {
    for (const auto& quota : *f) {
      const auto cells = FixedLayoutCells(quota);
      ASSERT_EQ(cells.size(), quota.size());
      for (std::size_t l = 0; l < quota.size(); ++l) EXPECT_EQ(static_cast<int>(cells[l].size()), quota[l]);
      EXPECT_TRUE(ValidTable(MakeBoard(cells)));
    }
  }
  EXPECT_EQ(FixedLayoutCells({64}).front().size(), 64u);
}

TEST(Laying, StepsConsumeRandomNumbersInOrder) {
  // The controller may follow the steps one by one; with the same seed it must get the table
  // that LoopCreateMap lays: pick layer 0, lay it, pick layer 1, lay it, ...
  const LayerQuota quota = {30, 16, 12, 2};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    engine::Random a(seed), b(seed);
    const Board whole = LoopCreateMap(quota, InitListCard(30, 36), a);
    Board steps;
    auto pool = InitListCard(30, 36);
    for (std::size_t l = 0; l < quota.size(); ++l) {
      // The new layer is added empty first, so that index l exists when its cells are laid.
      steps.emplace_back();
      const auto cells = PickLayer(ResetIndexPerLayer(steps, static_cast<int>(l)), quota[l], b);
      // This loop never picks a layer twice, so it matches LoopCreateMap only where the first pick
      // meets the quota.
      ASSERT_EQ(static_cast<int>(cells.size()), quota[l]);
      LayLayer(steps, static_cast<int>(l), cells, pool, b);
    }
    ASSERT_EQ(whole.size(), steps.size());
    for (std::size_t l = 0; l < whole.size(); ++l) {
      ASSERT_EQ(whole[l].size(), steps[l].size());
      for (std::size_t i = 0; i < whole[l].size(); ++i) {
        EXPECT_EQ(whole[l][i].Id, steps[l][i].Id);
        EXPECT_EQ(whole[l][i].Position, steps[l][i].Position);
      }
    }
    EXPECT_TRUE(pool.empty());
  }
}

TEST(Laying, ShortLayersArePickedAgainUntilEveryCardIsLaid) {
  // A 46-card layer often falls short, a 60-card layer always: both must end
  // with every card laid and the spacing kept.
  for (int count : {46, 60}) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(::testing::Message() << count << " cards, seed " << seed);
      engine::Random rng(seed);
      const Board board = LoopCreateMap({count}, InitListCard(count / 2, 36), rng);
      EXPECT_EQ(CardsOnTable(TableOf(board)), count);
      EXPECT_TRUE(ValidTable(board));
    }
  }
}

TEST(Laying, GeneratedTablesLayEveryCardAndKeepTheInvariants) {
  const auto d = GenerateRandomMap();
  // Both sides of the change between levels 20 and 21, plus a low and a high level.
  for (int level : {1, 20, 21, 999}) {
    const int pairs = CurMaxCardFor(level);
    std::map<std::size_t, int> layerCounts;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
      engine::Random rng(seed);
      const Board board = SetUpTable(d, level, 36, rng);
      ASSERT_TRUE(ValidTable(board));
      ASSERT_EQ(CardsOnTable(TableOf(board)), 2 * pairs);
      // The layer counts are one of the family's entries.
      LayerQuota counts;
      for (const auto& layer : board) counts.push_back(static_cast<int>(layer.size()));
      const Family& family = FamilyFor(d, level);
      // The whole list must match, so the order of the layers counts as well as their sizes.
      EXPECT_NE(std::find(family.begin(), family.end(), counts), family.end());
      ++layerCounts[board.size()];
      // Every picture lies on an even number of cards.
      std::map<int, int> perPicture;
      for (const auto& layer : board) {
        for (const auto& c : layer) ++perPicture[c.CardIndex];
      }
      for (const auto& [picture, n] : perPicture) EXPECT_EQ(n % 2, 0) << picture;
    }
    // Keyed by number of layers, so two keys prove that at least two different entries were drawn.
    EXPECT_GT(layerCounts.size(), 1u) << "only one distribution was ever picked";
  }
}

}  // namespace
}  // namespace game::board
