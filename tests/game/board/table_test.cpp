// The table value and its rules, without any scene: set-up, free cards, taps, undo, hint,
// shuffle runs and the re-lay.
#include "game/board/table.hpp"

#include <gtest/gtest.h>

#include <map>

#include "game/board/grid.hpp"
#include "table_checks.hpp"

namespace game::board {
namespace {

/// One card of a hand-made table: picture and cell.
struct At {
  int picture;
  int cell;
};
/// A table from cards per layer, bottom first; ids in board order. Free cards recomputed.
Table Make(std::initializer_list<std::initializer_list<At>> layers) {
  Board b;
  int id = 0;
  for (const auto& l : layers) {
    // The layer is added before its cards, so its index is the current size minus one. An empty
    // list gives a table without layers.
    b.emplace_back();
    for (const At& a : l) {
      CardBase c;
      c.CardIndex = a.picture;
      c.CardLayer = static_cast<int>(b.size()) - 1;
      c.Position = a.cell;
      // Ids count up from 0 across the layers, and the tests use them as indices into t.cards.
      c.Id = id++;
      b.back().push_back(c);
    }
  }
  Table t = TableOf(b);
  // SelectCard ignores cards that are not free, so a table without this step could not be tapped
  // reliably.
  CheckBlockPerCard(t);
  return t;
}

std::map<int, int> PicturesOnTable(const Table& t) {
  std::map<int, int> n;
  // The walk goes through the layers and not through t.cards, because taken cards stay in t.cards
  // and must not be counted.
  for (const auto& layer : t.layers)
    for (int id : layer) ++n[t.cards[static_cast<std::size_t>(id)].picture];
  return n;
}

// The free test as the rules word it, cell by cell, to hold the table's recomputation against.
bool LockedByTheWords(const Table& t, const CardState& c) {
  const auto holds = [&](int layer, int cell) {
    for (int id : t.layers[static_cast<std::size_t>(layer)])
      if (t.cards[static_cast<std::size_t>(id)].cell == cell) return true;
    return false;
  };
  const int p = c.cell, col = Column(p);
  for (int above = c.layer + 1; above < 4 && above < static_cast<int>(t.layers.size()); ++above) {
    if (holds(above, p + 15) || holds(above, p - 15)) return true;
    // These three cells lie one column to the right, in the row below, the row above and the same
    // row. Without the column guard, cell 29 would look at 30, which is column 0 of the next row.
    // Rows need no guard: a number outside the grid matches no card.
    if (col != 14 && (holds(above, p + 16) || holds(above, p - 14) || holds(above, p + 1))) return true;
    if (col != 0 && (holds(above, p + 14) || holds(above, p - 16) || holds(above, p - 1))) return true;
  }
  // On its own layer a card has no card on a neighbouring cell, so the nearest one sideways is two
  // columns away, in the same row or one row up or down. Column 13 has no second column to its
  // right, just as column 1 has none to its left.
  const bool right = col < 13 && (holds(c.layer, p + 2) || holds(c.layer, p + 17) || holds(c.layer, p - 13));
  const bool left = col > 1 && (holds(c.layer, p - 2) || holds(c.layer, p + 13) || holds(c.layer, p - 17));
  // One open side is enough. With cards on 32, 34 and 36, the middle one is locked, while 32 is
  // open to the left and 36 to the right.
  return right && left;
}

TEST(TableSetUp, EveryCardOfTheLevelLiesOnItsLayerOnce) {
  const auto d = GenerateRandomMap();
  for (int level : {1, 20, 21, 999}) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
      engine::Random rng(seed);
      const Table t = NewTable(d, level, 36, rng);
      const int cards = 2 * CurMaxCardFor(level);
      ASSERT_EQ(static_cast<int>(t.cards.size()), cards);
      EXPECT_EQ(CardsOnTable(t), cards);
      EXPECT_EQ(static_cast<int>(t.laid.size()), cards);
      for (std::size_t l = 0; l < t.layers.size(); ++l)
        for (int id : t.layers[l]) {
          EXPECT_EQ(t.cards[static_cast<std::size_t>(id)].layer, static_cast<int>(l));
          EXPECT_TRUE(t.cards[static_cast<std::size_t>(id)].onTable);
        }
      // The loop above would not notice an id listed twice; ValidTable rejects a repeated id and
      // checks the spacing too.
      EXPECT_TRUE(testing::ValidTable(BoardOf(t)));
      for (auto [picture, n] : PicturesOnTable(t)) EXPECT_EQ(n % 2, 0) << picture;
      EXPECT_FALSE(t.selected);
      EXPECT_TRUE(t.undo.empty());
    }
  }
}

TEST(TableSetUp, TheSameSeedLaysTheSameTable) {
  const auto d = GenerateRandomMap();
  // Two engines with equal seeds are needed, since one shared engine would have moved on before
  // the second table.
  engine::Random a(9), b(9);
  const Table x = NewTable(d, 30, 36, a), y = NewTable(d, 30, 36, b);
  EXPECT_EQ(x.layers, y.layers);
  for (std::size_t i = 0; i < x.cards.size(); ++i) {
    EXPECT_EQ(x.cards[i].cell, y.cards[i].cell);
    EXPECT_EQ(x.cards[i].picture, y.cards[i].picture);
  }
}

TEST(TableFreeCards, AgreeWithTheRulesCellByCellThroughAWholeGame) {
  // Real tables, played down pair by pair (shuffled where stuck): at every step each card on the
  // table is free exactly when the rules' words say so, and the free list is in board order.
  const auto d = GenerateRandomMap();
  int checked = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    engine::Random rng(seed);
    // Odd seeds play a 60-card table and even seeds a 40-card one, so both families are covered.
    Table t = NewTable(d, seed % 2 ? 21 : 5, 36, rng);
    // A full table needs at most 30 matches, which leaves the other steps for deals. The limit
    // ends a game that stays stuck, and this is no failure, because the test is about the free
    // cards and not about winning.
    for (int step = 0; step < 200 && CardsOnTable(t) > 0; ++step) {
      // The last match or deal changed the table, so the free cards are recomputed before they are
      // compared.
      CheckBlockPerCard(t);
      std::vector<int> expectFree;
      for (const auto& layer : t.layers)
        for (int id : layer) {
          const CardState& c = t.cards[static_cast<std::size_t>(id)];
          ASSERT_EQ(c.free, !LockedByTheWords(t, c)) << "seed " << seed << " card " << id << " cell " << c.cell;
          if (c.free) expectFree.push_back(id);
          ++checked;
        }
      ASSERT_EQ(t.freeCards, expectFree);
      const auto hint = HintPair(t);
      if (!hint) {
        // Dealing directly, without RequestShuffle, never leads to a re-lay, so the table keeps
        // its layers and locks from above stay covered for longer.
        DealPictures(t, rng);
        continue;
      }
      ASSERT_EQ(SelectCard(t, hint->first), TapResult::Selected);
      ASSERT_EQ(SelectCard(t, hint->second), TapResult::Matched);
    }
  }
  // Guards against games that end early and leave the comparison almost untested.
  EXPECT_GT(checked, 10000);
}

TEST(TableTaps, SelectMatchAndTheCasesThatTakeNothing) {
  // 34 is hemmed in by 32 and 36; pictures: 32 and 120 show 1, 34 and 36 show 2.
  struct Case {
    const char* what;
    std::vector<int> taps;
    std::vector<TapResult> results;
    int cardsLeft;
  };
  const std::vector<Case> cases = {
      {"select", {0}, {TapResult::Selected}, 4},
      {"pair", {0, 3}, {TapResult::Selected, TapResult::Matched}, 2},
      {"other picture", {0, 2}, {TapResult::Selected, TapResult::NoMatch}, 4},
      {"same card twice", {0, 0}, {TapResult::Selected, TapResult::SameCard}, 4},
      {"locked card", {1}, {TapResult::Ignored}, 4},
      {"locked partner", {2, 1}, {TapResult::Selected, TapResult::Ignored}, 4},
      {"no such card", {9}, {TapResult::Ignored}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t = Make({{{1, 32}, {2, 34}, {2, 36}, {1, 120}}});
    // Ids 0 to 3 lie on 32, 34, 36 and 120. Card 1 has a neighbour two columns away on both sides
    // and is missing from the free list.
    ASSERT_EQ(t.freeCards, (std::vector<int>{0, 2, 3}));
    for (std::size_t i = 0; i < c.taps.size(); ++i) EXPECT_EQ(SelectCard(t, c.taps[i]), c.results[i]);
    EXPECT_EQ(CardsOnTable(t), c.cardsLeft);
    const bool matched = c.results.back() == TapResult::Matched;
    EXPECT_EQ(t.undo.size(), matched ? 1u : 0u);
    // A selection outlives its own tap and a later ignored one, as when card 2 is chosen and the
    // locked card 1 is tapped. A match, a wrong picture and the same card again each clear it. An
    // ignored first tap has nothing to keep.
    EXPECT_EQ(t.selected.has_value(), c.results.back() == TapResult::Selected ||
                                          (c.results.back() == TapResult::Ignored && c.results.size() > 1));
  }
}

TEST(TableTaps, AMatchLeavesTheOtherCardsInOrderAndUndoPutsThePairBackLast) {
  // The cards of a row are four columns apart, so none hems in another and all six start free.
  Table t = Make({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}}});
  SelectCard(t, 0);
  SelectCard(t, 1);
  EXPECT_EQ(t.layers[0], (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(t.freeCards, (std::vector<int>{2, 3, 4, 5}));  // taken at once, before any recomputation
  SelectCard(t, 2);
  SelectCard(t, 3);
  // Pairs are stored in the order they were taken, each with the card tapped first in front, and
  // PopUndo hands out the newest.
  EXPECT_EQ(t.undo, (std::vector<TakenPair>{{0, 1}, {2, 3}}));

  const auto last = PopUndo(t);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, (TakenPair{2, 3}));
  // PopUndo only removes the record; the caller puts the two cards back one by one, and each goes
  // to the end of its layer.
  PutBack(t, last->first);
  PutBack(t, last->second);
  PutBack(t, last->second);  // a card already back stays where it is
  CheckBlockPerCard(t);
  EXPECT_EQ(t.layers[0], (std::vector<int>{4, 5, 2, 3}));
  EXPECT_EQ(t.freeCards, (std::vector<int>{4, 5, 2, 3}));
  // Putting cards back records nothing, so the first pair is the one left to undo.
  EXPECT_EQ(t.undo.size(), 1u);
  EXPECT_TRUE(PopUndo(t));
  EXPECT_FALSE(PopUndo(t));
}

TEST(TableHint, MarksTheFirstRepeatAndItsFirstMatch) {
  // Free cards in board order show 3, 7, 3, 7: the first and the third are the pair.
  const Table t = Make({{{3, 0}, {7, 4}, {3, 8}, {7, 12}}});
  ASSERT_TRUE(HintPair(t));
  // Reading on from the left, card 2 is the first whose picture was seen before, on card 0. The 7s
  // repeat later, at card 3, and are not chosen.
  EXPECT_EQ(*HintPair(t), (TakenPair{0, 2}));
  EXPECT_FALSE(HintPair(Make({{{1, 0}, {2, 4}, {3, 8}}})));
  EXPECT_EQ(DecideAfterCheck(Make({{{1, 0}, {2, 4}}})), AfterCheck::Shuffle);
  // An empty table has no pair either, so the win must be decided before the lack of a hint counts
  // as a dead end.
  EXPECT_EQ(DecideAfterCheck(Make({})), AfterCheck::Win);
  EXPECT_EQ(DecideAfterCheck(t), AfterCheck::ShowTable);
}

TEST(TableShuffleRun, PaysOnceReLaysOnTheFourthAndNeverSchedulesTwoReLays) {
  Table t = Make({{{0, 0}, {0, 4}, {1, 8}, {1, 12}}});
  // A match comes first so that there is an undo record for the first request to clear.
  SelectCard(t, 0);
  SelectCard(t, 1);
  struct Expect {
    bool paid, relay, dropped, lose;
    int count;
  };
  // The first request is the paid one, and isShuffleLose is set from the second on. The fourth
  // asks for the re-lay; the fifth asks again but is dropped, because one is already due, though
  // it still counts.
  const std::vector<Expect> run = {{true, false, false, false, 1},
                                   {false, false, false, true, 2},
                                   {false, false, false, true, 3},
                                   {false, true, false, true, 4},
                                   {false, true, true, true, 5}};
  for (std::size_t i = 0; i < run.size(); ++i) {
    SCOPED_TRACE(i);
    const ShuffleStep s = RequestShuffle(t);
    EXPECT_EQ(s.paid, run[i].paid);
    EXPECT_EQ(s.relay, run[i].relay);
    EXPECT_EQ(s.dropped, run[i].dropped);
    EXPECT_EQ(t.run.isShuffleLose, run[i].lose);
    EXPECT_EQ(t.run.continousShuffle, run[i].count);
    EXPECT_TRUE(t.undo.empty());
    EXPECT_TRUE(TableAboutToChange(t));
  }
  // Three requests led to deals, the fourth and fifth did not, so three deals are outstanding.
  EXPECT_EQ(t.run.hiddenDeals, 3);
  engine::Random rng(1);
  for (int i = 0; i < 3; ++i) DealPictures(t, rng);
  EXPECT_TRUE(t.run.blockDup);
  EXPECT_TRUE(TableAboutToChange(t));  // the re-lay is still due
  // RelayDue ends the count but the table remains about to change until RelayDone. Relay itself is
  // left out here, as these flags do not depend on it.
  RelayDue(t);
  EXPECT_EQ(t.run.continousShuffle, 0);
  RelayDone(t);
  EXPECT_FALSE(TableAboutToChange(t));
  EXPECT_FALSE(t.run.isShuffleLose);

  RequestShuffle(t);
  EndShuffleRun(t);
  EXPECT_EQ(t.run.continousShuffle, 0);
  EXPECT_FALSE(t.run.isShuffleLose);
}

TEST(TableShuffleRun, ADealHandsOutOnlyThePicturesStillOnTheTable) {
  Table t = Make({{{0, 0}, {0, 4}, {1, 8}, {1, 12}, {2, 60}, {2, 64}}, {{5, 76}}});
  SelectCard(t, 0);
  SelectCard(t, 1);
  const auto before = PicturesOnTable(t);
  int changed = 0;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    engine::Random rng(seed);
    // Each seed deals on a fresh copy, so every result is compared with the same starting
    // pictures.
    Table dealt = t;
    DealPictures(dealt, rng);
    EXPECT_EQ(PicturesOnTable(dealt), before);
    EXPECT_EQ(dealt.cards[0].picture, 0);  // taken cards keep theirs
    EXPECT_EQ(dealt.layers, t.layers);     // nothing moves
    // Starts at 2 because cards 0 and 1 are taken.
    for (std::size_t i = 2; i < t.cards.size(); ++i) changed += dealt.cards[i].picture != t.cards[i].picture;
  }
  // Five cards and 20 seeds give 100 comparisons. With pictures 1, 1, 2, 2 and 5 a uniform deal
  // changes about 64 of them.
  EXPECT_GT(changed, 20);
}

TEST(TableReLay, EveryCardOnTheTableGoesFlatWithItsPictureAndTakenOnesLeave) {
  Table t = Make({{{0, 16}, {1, 100}, {1, 104}, {0, 60}}, {{2, 17}, {2, 62}}});
  SelectCard(t, 1);
  SelectCard(t, 2);
  ASSERT_EQ(CardsOnTable(t), 4);
  engine::Random rng(3);
  // Card 0 on cell 16 is covered by the card on 17, so the re-lay has to collect locked cards as
  // well as free ones.
  Relay(t, rng);
  ASSERT_EQ(t.layers.size(), 1u);
  EXPECT_EQ(t.layers[0], (std::vector<int>{0, 3, 4, 5}));
  // The laid list is rewritten with the remaining cards, and the undo list is emptied, so the pair
  // taken before cannot come back.
  EXPECT_EQ(t.laid, t.layers[0]);
  EXPECT_TRUE(t.undo.empty());
  for (int id : t.layers[0]) EXPECT_EQ(t.cards[static_cast<std::size_t>(id)].layer, 0);
  // The taken card keeps its entry in t.cards, since removing it would shift the ids used as
  // indices.
  EXPECT_FALSE(t.cards[1].onTable);
  EXPECT_TRUE(testing::ValidTable(BoardOf(t)));
  EXPECT_EQ(PicturesOnTable(t), (std::map<int, int>{{0, 2}, {2, 2}}));
}

}  // namespace
}  // namespace game::board
