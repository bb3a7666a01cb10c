#include "game/board/blocking.hpp"

#include <gtest/gtest.h>

#include "game/board/grid.hpp"
#include "game/board/table.hpp"
#include "table_checks.hpp"

namespace game::board {
namespace {

using testing::MakeBoard;
// The function of the table's header of the same name hides the type.
using FreePair = struct HintPair;

// Free or locked, card by card in board order, after the recomputation of the table the game
// plays.
std::vector<bool> FreeFlags(const Board& board) {
  Table table = TableOf(board);
  CheckBlockPerCard(table);
  std::vector<bool> flags;
  for (const auto& layer : table.layers)
    for (int id : layer) flags.push_back(table.cards[static_cast<std::size_t>(id)].free);
  return flags;
}

// Whether a card at `cell` is hemmed in by cards of its own layer at `others`, on the table the
// game plays.
bool HemmedIn(int cell, std::vector<int> others) {
  others.insert(others.begin(), cell);
  return !FreeFlags(MakeBoard({others})).front();
}

TEST(SideRule, MiddleOfThreeInARowIsLocked) {
  // Row 2, columns 2, 4 and 6.
  EXPECT_EQ(FreeFlags(MakeBoard({{32, 34, 36}})), (std::vector<bool>{true, false, true}));
}

TEST(SideRule, TouchFromTheLowerLeftCountsAsLeftSide) {
  // 47 is row 3, column 2: two columns left of 34 and one row down.
  EXPECT_TRUE(HemmedIn(34, {36, 47}));
  EXPECT_EQ(FreeFlags(MakeBoard({{34, 36, 47}})), (std::vector<bool>{false, true, true}));
}

TEST(SideRule, EachTouchingCellOnEachSide) {
  const int p = 112;  // row 7, column 7
  const std::vector<int> left = {p - 2, p + 13, p - 17};
  const std::vector<int> right = {p + 2, p + 17, p - 13};
  for (int l : left) {
    for (int r : right) {
      SCOPED_TRACE(::testing::Message() << "left " << l << " right " << r);
      EXPECT_TRUE(HemmedIn(p, {l, r}));
      EXPECT_FALSE(HemmedIn(p, {l}));
      EXPECT_FALSE(HemmedIn(p, {r}));
    }
  }
}

TEST(SideRule, OneMoreColumnOrRowFreesTheCard) {
  const int p = 112;
  EXPECT_FALSE(HemmedIn(p, {p - 3, p + 2}));
  EXPECT_FALSE(HemmedIn(p, {p - 2, p + 3}));
  EXPECT_FALSE(HemmedIn(p, {p - 2, p + 2 + 30}));  // two rows down
  EXPECT_FALSE(HemmedIn(p, {p - 2 - 30, p + 2}));  // two rows up
}

TEST(SideRule, OuterTwoColumnsAreNeverHemmedIn) {
  // Every cell the side rule reads, on both sides, filled: the outer columns must not be fooled
  // by cells that the arithmetic wraps into the neighbouring row.
  for (int col : {0, 1, 13, 14}) {
    const int p = Cell(7, col);
    SCOPED_TRACE(::testing::Message() << "column " << col);
    EXPECT_FALSE(HemmedIn(p, {p - 2, p + 13, p - 17, p + 2, p + 17, p - 13}));
  }
  for (int col : {2, 12}) {
    const int p = Cell(7, col);
    SCOPED_TRACE(::testing::Message() << "column " << col);
    EXPECT_TRUE(HemmedIn(p, {p - 2, p + 2}));
  }
}

TEST(CoverRule, AnyOfTheEightNeighboursCoversButNothingWraps) {
  struct Case {
    int row, col;  // the card below
    int dr, dc;    // where the card above is, by raw cell arithmetic
    bool covered;
  };
  std::vector<Case> cases;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      cases.push_back({7, 7, dr, dc, true});
      // Column 0 has nothing on its left, column 14 nothing on its right: p - 1 at column 0 is
      // the far end of the row above, not a neighbour.
      cases.push_back({7, 0, dr, dc, dc != -1});
      cases.push_back({7, 14, dr, dc, dc != 1});
      // Above row 0 and below row 14 no card can lie, so only the in-grid cells count there.
      if (dr != -1) cases.push_back({0, 7, dr, dc, true});
      if (dr != 1) cases.push_back({14, 7, dr, dc, true});
    }
  }
  for (const Case& c : cases) {
    const int p = Cell(c.row, c.col);
    const int above = p + c.dr * kGridColumns + c.dc;
    SCOPED_TRACE(::testing::Message() << "card " << p << " card above " << above);
    EXPECT_EQ(CheckCardInTopLayer(p, {above}), c.covered);
  }
  EXPECT_FALSE(CheckCardInTopLayer(112, {}));
  EXPECT_FALSE(CheckCardInTopLayer(112, {112}));  // the same cell is never looked at
}

TEST(CoverRule, CoveredCardIsLockedWhateverItsSides) {
  // 112 alone on layer 0, free by the side rule, covered from the upper left.
  EXPECT_EQ(FreeFlags(MakeBoard({{112}, {96}})), (std::vector<bool>{false, true}));
}

TEST(CoverRule, EmptiedLayerCoversNothingButLayersAboveStillCount) {
  Board board = MakeBoard({{112, 140}, {}, {128}});
  // 128 (row 8, column 8) lies next to 112 only.
  EXPECT_EQ(FreeFlags(board), (std::vector<bool>{false, true, true}));
}

TEST(Recomputation, ListsFreeCardsInBoardOrder) {
  // Layer 0: 200 alone, 32, 34, 36 in a row (34 hemmed in); layer 1: 18 covers 32 and 34. Every
  // card shows picture 0, so any two free cards match.
  Table table = TableOf(MakeBoard({{200, 32, 34, 36}, {18}}));
  CheckBlockPerCard(table);
  EXPECT_EQ(table.freeCards, (std::vector<int>{0, 3, 4}));
  // Taking the cover (with 200) frees 32; 34 stays hemmed in.
  ASSERT_EQ(SelectCard(table, 4), TapResult::Selected);
  ASSERT_EQ(SelectCard(table, 0), TapResult::Matched);
  CheckBlockPerCard(table);
  EXPECT_EQ(table.freeCards, (std::vector<int>{1, 3}));
}

TEST(Recomputation, UndoneCardComesAfterItsLayer) {
  Table table = TableOf(MakeBoard({{0, 100, 200}}));
  CheckBlockPerCard(table);
  ASSERT_EQ(SelectCard(table, 0), TapResult::Selected);
  ASSERT_EQ(SelectCard(table, 2), TapResult::Matched);
  const auto undone = PopUndo(table);
  ASSERT_TRUE(undone);
  PutBack(table, undone->first);
  CheckBlockPerCard(table);
  EXPECT_EQ(table.freeCards, (std::vector<int>{1, 0}));
}

TEST(LoseCheck, PairAmongFreeCards) {
  EXPECT_TRUE(OnCheckLose(std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(OnCheckLose(std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(OnCheckLose(std::vector<int>{}));
}

TEST(Hint, MarksTheFirstRepeatAndItsFirstMatch) {
  EXPECT_EQ(FindHintPair(std::vector<int>{3, 7, 3, 7}), (FreePair{0, 2}));
  // The first card whose picture repeats an earlier one decides, not the first picture of all.
  EXPECT_EQ(FindHintPair(std::vector<int>{5, 1, 2, 1, 5}), (FreePair{1, 3}));
  EXPECT_EQ(FindHintPair(std::vector<int>{4, 4, 4}), (FreePair{0, 1}));
  EXPECT_FALSE(FindHintPair(std::vector<int>{1, 2, 3}));
}

TEST(AfterCheck, WinShuffleOrShow) {
  EXPECT_EQ(DecideAfterCheck(std::vector<int>{}), AfterCheck::Win);
  EXPECT_EQ(DecideAfterCheck(std::vector<int>{1, 2, 3}), AfterCheck::Shuffle);
  EXPECT_EQ(DecideAfterCheck(std::vector<int>{1, 2, 1}), AfterCheck::ShowTable);
}

}  // namespace
}  // namespace game::board
