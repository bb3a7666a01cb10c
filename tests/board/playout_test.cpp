// Every table the rules lay can be cleared: a greedy player that takes the hinted pair, and
// otherwise lets the table be shuffled and re-laid as the rules do, always empties it.
#include <gtest/gtest.h>

#include <map>

#include "game/board/blocking.hpp"
#include "game/board/layout.hpp"
#include "game/board/shuffle.hpp"
#include "table_checks.hpp"

namespace game::board {
namespace {

struct PlayOut {
  bool cleared = false;
  int steps = 0;
  int matches = 0;
  int shuffles = 0;
  int relays = 0;
};

// One step is one recomputation and what follows it. A table of n pairs needs n matches; each
// dead end costs at most three shuffles and a re-lay. The bound is far above what play needs.
constexpr int kMaxSteps = 5000;

PlayOut Play(Board board, engine::Random& rng) {
  PlayOut out;
  int continousShuffle = 0;
  for (; out.steps < kMaxSteps; ++out.steps) {
    const auto free = CheckBlockPerCard(board);
    const auto pictures = PicturesOf(board, free);
    switch (DecideAfterCheck(pictures)) {
      case AfterCheck::Win:
        out.cleared = CardCount(board) == 0;
        return out;
      case AfterCheck::ShowTable: {
        continousShuffle = 0;
        const auto hint = FindHintPair(pictures);
        const CardBase& a = board[static_cast<std::size_t>(free[static_cast<std::size_t>(hint->first)].layer)]
                                 [static_cast<std::size_t>(free[static_cast<std::size_t>(hint->first)].slot)];
        const CardBase& b = board[static_cast<std::size_t>(free[static_cast<std::size_t>(hint->second)].layer)]
                                 [static_cast<std::size_t>(free[static_cast<std::size_t>(hint->second)].slot)];
        const int idA = a.Id, idB = b.Id;
        EXPECT_NE(idA, idB);
        EXPECT_TRUE(TakeCard(board, idA));
        EXPECT_TRUE(TakeCard(board, idB));
        ++out.matches;
        break;
      }
      case AfterCheck::Shuffle: {
        const ShuffleRequest request = ClassifyShuffleRequest(continousShuffle);
        ++continousShuffle;
        if (request.relay) {
          continousShuffle = 0;
          const int before = CardCount(board);
          board = RandomRemainCard(board, rng);
          EXPECT_EQ(CardCount(board), before);
          EXPECT_TRUE(testing::ValidTable(board));
          ++out.relays;
        } else {
          ShuffleBoard(board, rng);
          ++out.shuffles;
        }
        break;
      }
    }
  }
  return out;
}

TEST(PlayOut, EveryGeneratedTableCanBeCleared) {
  const auto d = GenerateRandomMap();
  struct Totals {
    int tables = 0, shuffles = 0, relays = 0, maxSteps = 0;
  };
  std::map<int, Totals> totals;
  for (int level : {1, 21}) {
    for (int faces : {36, 25}) {
      for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(::testing::Message() << "level " << level << " faces " << faces << " seed " << seed);
        engine::Random rng(seed * 7919u + static_cast<std::uint32_t>(level + faces));
        Board board = SetUpTable(d, level, faces, rng);
        ASSERT_EQ(CardCount(board), 2 * CurMaxCardFor(level));
        ASSERT_TRUE(testing::ValidTable(board));
        const PlayOut out = Play(std::move(board), rng);
        ASSERT_TRUE(out.cleared) << "stuck after " << out.steps << " steps";
        EXPECT_EQ(out.matches, CurMaxCardFor(level));
        Totals& t = totals[level];
        ++t.tables;
        t.shuffles += out.shuffles;
        t.relays += out.relays;
        t.maxSteps = std::max(t.maxSteps, out.steps);
      }
    }
  }
  for (const auto& [level, t] : totals) {
    std::printf("level %d: %d tables cleared, %d shuffles, %d re-lays, at most %d steps\n", level,
                t.tables, t.shuffles, t.relays, t.maxSteps);
  }
  // The dead-end path must have been walked, or the test shows nothing about it.
  EXPECT_GT(totals[1].shuffles + totals[21].shuffles, 0);
}

TEST(PlayOut, ReLaidFullTableCanBeCleared) {
  // A full 60-card table re-laid at once takes the fixed cells; it must still play out.
  const auto d = GenerateRandomMap();
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    engine::Random rng(seed);
    const Board flat = RandomRemainCard(SetUpTable(d, 21, 36, rng), rng);
    const PlayOut out = Play(flat, rng);
    EXPECT_TRUE(out.cleared);
  }
}

}  // namespace
}  // namespace game::board
