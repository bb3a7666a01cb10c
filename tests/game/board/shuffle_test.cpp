/*
 * Covers what happens when a table has no pair to take: pictures are dealt again among the cards
 * in place, and from the fourth request of a run the cards are laid flat instead. The shuffle
 * tests compare a board taken before the change with one taken after it, card by card. The re-lay
 * tests call RandomRemainCard directly on a Board, without the run state kept in Table.
 */
#include "game/board/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/board/blocking.hpp"
#include "game/board/layout.hpp"
#include "game/board/table.hpp"
#include "table_checks.hpp"

namespace game::board {
namespace {

using testing::ValidTable;

std::map<int, int> PictureCounts(const Board& board) {
  std::map<int, int> counts;
  for (const auto& layer : board) {
    for (const auto& c : layer) ++counts[c.CardIndex];
  }
  return counts;
}

TEST(Shuffle, PicturesChangeHandsButKeepTheirCountsAndNothingMoves) {
  const auto d = GenerateRandomMap();
  int changedCards = 0;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    engine::Random rng(seed);
    // 30 pairs on 25 faces put five pictures on four cards, so the counts that must survive the
    // deal are not simply two everywhere.
    Table table = NewTable(d, 21, 25, rng);  // 25 faces: some pictures on four cards
    const Board before = BoardOf(table);
    RequestShuffle(table);
    DealPictures(table, rng);
    const Board after = BoardOf(table);
    EXPECT_EQ(PictureCounts(after), PictureCounts(before));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t l = 0; l < before.size(); ++l) {
      ASSERT_EQ(after[l].size(), before[l].size());
      for (std::size_t i = 0; i < before[l].size(); ++i) {
        EXPECT_EQ(after[l][i].Id, before[l][i].Id);
        EXPECT_EQ(after[l][i].Position, before[l][i].Position);
        EXPECT_EQ(after[l][i].CardLayer, before[l][i].CardLayer);
        // The comparison adds 1 for a card whose picture changed and 0 otherwise.
        changedCards += after[l][i].CardIndex != before[l][i].CardIndex;
      }
    }
  }
  // 20 seeds with 60 cards give 1200 comparisons. In a uniform deal a card gets its own picture
  // back at most 4 times in 60, so half is a loose bound.
  EXPECT_GT(changedCards, 20 * 60 / 2);  // a real shuffle, not the same deal back
}

TEST(Shuffle, EveryOrderOfASmallDealTurnsUp) {
  engine::Random rng(5);
  std::map<std::vector<int>, int> deals;
  // Three pictures have six orders, each expected 1000 times in 6000 deals. The margin of 150 is
  // about five standard deviations.
  for (int i = 0; i < 6000; ++i) ++deals[ShufflePictures({1, 2, 3}, rng)];
  ASSERT_EQ(deals.size(), 6u);
  for (const auto& [deal, n] : deals) EXPECT_NEAR(n, 1000, 150);
}

TEST(ShuffleRun, FirstRequestPaysFourthReLays) {
  struct Case {
    int before;
    bool paid, relay;
  };
  // The number is how many requests the run has already had, so 0 is the first request and 3 the
  // fourth. A later request still asks for a re-lay.
  for (const Case& c : std::vector<Case>{{0, true, false}, {1, false, false}, {2, false, false},
                                         {3, false, true}, {4, false, true}}) {
    SCOPED_TRACE(c.before);
    const auto r = ClassifyShuffleRequest(c.before);
    EXPECT_EQ(r.paid, c.paid);
    EXPECT_EQ(r.relay, c.relay);
  }
}

TEST(ReLay, EveryRemainingCardGoesFlatOnLayerZeroWithItsPicture) {
  const auto d = GenerateRandomMap();
  // Random picking holds about 46 cards at most, so a full 60-card table takes the fixed cells.
  for (int level : {1, 21}) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
      engine::Random rng(seed);
      Board board = SetUpTable(d, level, 36, rng);
      // Collected bottom layer first. The flat layer must keep this order, which is why the loop
      // below can match cards by index.
      std::vector<CardBase> collected;
      for (const auto& layer : board) collected.insert(collected.end(), layer.begin(), layer.end());

      const Board flat = RandomRemainCard(board, rng);
      ASSERT_EQ(flat.size(), 1u);
      ASSERT_EQ(flat[0].size(), collected.size());
      for (std::size_t j = 0; j < collected.size(); ++j) {
        EXPECT_EQ(flat[0][j].Id, collected[j].Id);
        EXPECT_EQ(flat[0][j].CardIndex, collected[j].CardIndex);
        EXPECT_EQ(flat[0][j].CardLayer, 0);
      }
      EXPECT_TRUE(ValidTable(flat));
    }
  }
}

TEST(ReLay, SmallTablesStayRandom) {
  // Few cards: the random picks suffice and two seeds give different layouts.
  Board board = testing::MakeBoard({{0, 30, 60, 90}});
  engine::Random a(1), b(2);
  const Board fa = RandomRemainCard(board, a);
  const Board fb = RandomRemainCard(board, b);
  ASSERT_EQ(fa[0].size(), 4u);
  ASSERT_EQ(fb[0].size(), 4u);
  bool differ = false;
  // One card on another cell is enough; the layouts may agree elsewhere.
  for (std::size_t i = 0; i < 4; ++i) differ = differ || fa[0][i].Position != fb[0][i].Position;
  EXPECT_TRUE(differ);
}

}  // namespace
}  // namespace game::board
