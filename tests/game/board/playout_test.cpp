// Every table the rules lay can be cleared: a greedy player that takes the hinted pair, and
// otherwise lets the table be shuffled and re-laid as the rules do, always empties it. It plays
// the table value the game plays.
#include <gtest/gtest.h>

#include <map>

#include "game/board/blocking.hpp"
#include "game/board/layout.hpp"
#include "game/board/shuffle.hpp"
#include "game/board/table.hpp"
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

// A greedy player on the table the game runs, with the rule calls in the order the play screen
// makes them (its animations left out): the hinted pair is taken; a dead table is shuffled, and
// the fourth request of a run re-lays it.
PlayOut Play(Table table, engine::Random& rng) {
  PlayOut out;
  for (; out.steps < kMaxSteps; ++out.steps) {
    CheckBlockPerCard(table);
    switch (DecideAfterCheck(table)) {
      case AfterCheck::Win:
        out.cleared = CardsOnTable(table) == 0;
        return out;
      case AfterCheck::ShowTable: {
        EndShuffleRun(table);
        const auto hint = HintPair(table);
        EXPECT_TRUE(hint);
        EXPECT_NE(hint->first, hint->second);
        EXPECT_EQ(SelectCard(table, hint->first), TapResult::Selected);
        EXPECT_EQ(SelectCard(table, hint->second), TapResult::Matched);
        ++out.matches;
        break;
      }
      case AfterCheck::Shuffle: {
        const ShuffleStep step = RequestShuffle(table);
        if (step.relay) {
          EXPECT_FALSE(step.dropped);
          const int before = CardsOnTable(table);
          RelayDue(table);
          Relay(table, rng);
          RelayDone(table);
          EXPECT_EQ(CardsOnTable(table), before);
          EXPECT_TRUE(testing::ValidTable(BoardOf(table)));
          ++out.relays;
        } else {
          DealPictures(table, rng);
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
        Table table = NewTable(d, level, faces, rng);
        ASSERT_EQ(CardsOnTable(table), 2 * CurMaxCardFor(level));
        ASSERT_TRUE(testing::ValidTable(BoardOf(table)));
        const PlayOut out = Play(std::move(table), rng);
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
    Table table = NewTable(d, 21, 36, rng);
    Relay(table, rng);
    const PlayOut out = Play(std::move(table), rng);
    EXPECT_TRUE(out.cleared);
  }
}

}  // namespace
}  // namespace game::board
