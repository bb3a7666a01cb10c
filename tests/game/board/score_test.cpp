/*
 * Pins down the arithmetic of score, stars and clock, and which game status lets each rule act.
 * The rules are plain functions on a Table value, so a test prepares the fields, calls the rules
 * by hand in place of the game's timers, and compares what is left. StartPlay comes first because
 * it resets score, clock, status and highlight and gives the table its tuning. The later tests
 * chain calls on one table, so there the order of the calls is part of what is checked.
 */
#include "game/board/score.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/board/table.hpp"

namespace game::board {
namespace {

// The fields are set after StartPlay, which would overwrite them. The table holds no cards, which
// is enough for rules that read only score, clock and status.
Table Playing(int point, GameStatus status = GameStatus::Normal, bool highlight = false) {
  Table t;
  StartPlay(t, Tuning{});
  t.point = point;
  t.status = status;
  t.highlight = highlight;
  return t;
}

TEST(Stars, WonAtTheEdgesOfEachStar) {
  struct Case {
    int point, stars;
  };
  // Each edge is tried with the score one point below it: 4500 earns three stars, 4499 two. Scores
  // below zero or above the full scale must stay within 0 to 3.
  for (const Case& c : std::vector<Case>{{4500, 3}, {4499, 2}, {3000, 2}, {2999, 1}, {1500, 1},
                                         {1499, 0}, {0, 0}, {-9, 0}, {6000, 3}, {6010, 3},
                                         {100000, 3}}) {
    SCOPED_TRACE(c.point);
    Table t = Playing(c.point);
    t.seconds = 77;
    EXPECT_EQ(Won(t), (WinOutcome{c.stars, c.point, 77}));
  }
  // The edges are shares of maxPoint, not fixed scores: 750 of 1000 is three quarters, as 4500 is
  // of 6000. A scale of 0 yields no stars whatever the score.
  Tuning small;
  small.maxPoint = 1000;
  EXPECT_EQ(StarCount(750, small), 3);
  EXPECT_EQ(StarCount(749, small), 2);
  small.maxPoint = 0;
  EXPECT_EQ(StarCount(100, small), 0);
}

TEST(Clock, MinutesAndSecondsWithTheNinetyNineMinuteCap) {
  struct Case {
    int seconds;
    const char* text;
  };
  // Only the minutes are capped; the seconds remain the remainder by 60. 9999 seconds are 166
  // minutes and 39 seconds, shown as "99 : 39".
  for (const Case& c : std::vector<Case>{{0, "00 : 00"}, {425, "07 : 05"}, {3599, "59 : 59"},
                                         {5939, "98 : 59"}, {5940, "99 : 00"}, {5941, "99 : 01"},
                                         {9999, "99 : 39"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ClockText(c.seconds), c.text);
  }
}

// Every change of the score and the clock, each from a table standing at `point` (clock at 10).
TEST(PlayRules, EachScoreAndClockChange) {
  const auto paid = [](Table& t) { ChargeShuffle(t, ShuffleStep{.paid = true}); };
  const auto free = [](Table& t) { ChargeShuffle(t, ShuffleStep{}); };
  struct Case {
    const char* what;
    std::function<void(Table&)> rule;
    int point;
    GameStatus status;
    bool highlight;
    int pointAfter, secondsAfter;
  };
  const GameStatus N = GameStatus::Normal, P = GameStatus::Pause, W = GameStatus::Win;
  // Charges and the drain stop at 0, so a hint at 30 leaves 0 and not -30. An undo looks at the
  // score before it subtracts: at 5 it goes through and leaves -5, at 0 it takes nothing. The next
  // shuffle or drain tick lifts a negative score to 0, even a shuffle that is free.
  for (const Case& c : std::vector<Case>{
           {"match", MatchBonus, 6000, N, false, 6010, 10},  // no upper bound
           {"match at 0", MatchBonus, 0, N, false, 10, 10},
           {"undo", UndoMatchBonus, 6010, N, false, 6000, 10},
           {"undo at 5 goes below 0", UndoMatchBonus, 5, N, false, -5, 10},
           {"undo at 1", UndoMatchBonus, 1, N, false, -9, 10},
           {"undo at 0 takes nothing", UndoMatchBonus, 0, N, false, 0, 10},
           {"undo below 0 takes nothing", UndoMatchBonus, -5, N, false, -5, 10},
           {"hint", ChargeHint, 6000, N, false, 5940, 10},
           {"hint at 30", ChargeHint, 30, N, false, 0, 10},
           {"first shuffle", paid, 6000, N, false, 5940, 10},
           {"first shuffle at 30", paid, 30, N, false, 0, 10},
           {"later shuffle", free, 100, N, false, 100, 10},
           {"later shuffle after an undo below 0", free, -5, N, false, 0, 10},
           {"drain", DrainTick, 100, N, false, 99, 10},
           {"drain in highlight mode", DrainTick, 100, N, true, 98, 10},
           {"drain at 1 in highlight mode", DrainTick, 1, N, true, 0, 10},
           {"drain after an undo below 0", DrainTick, -5, N, false, 0, 10},
           {"drain paused", DrainTick, 100, P, false, 100, 10},
           {"drain won", DrainTick, 100, W, true, 100, 10},
           {"clock", ClockTick, 100, N, false, 100, 11},
           {"clock paused", ClockTick, 100, P, false, 100, 10},
           {"clock won", ClockTick, 100, W, false, 100, 10},
       }) {
    SCOPED_TRACE(c.what);
    Table t = Playing(c.point, c.status, c.highlight);
    t.seconds = 10;
    c.rule(t);
    EXPECT_EQ(t.point, c.pointAfter);
    EXPECT_EQ(t.seconds, c.secondsAfter);
    // None of these rules may change the status, whichever one it started from.
    EXPECT_EQ(t.status, c.status);
  }
}

TEST(PlayRules, TheLoopsRunOnlyWhileNormalAndTheDrainOnlyAboveZero) {
  EXPECT_TRUE(DrainRuns(Playing(1)));
  EXPECT_FALSE(DrainRuns(Playing(0)));
  EXPECT_FALSE(DrainRuns(Playing(-5)));
  EXPECT_FALSE(DrainRuns(Playing(100, GameStatus::Pause)));
  // The clock, unlike the drain, does not depend on the score.
  EXPECT_TRUE(ClockCounts(Playing(0)));
  EXPECT_FALSE(ClockCounts(Playing(100, GameStatus::Pause)));
  EXPECT_FALSE(ClockCounts(Playing(100, GameStatus::Win)));
}

TEST(PlayRules, OnceTheLastPairIsTakenNothingPausesResumesOrUndoesTheTable) {
  // Two cards with the same picture, four columns apart so that neither blocks the other; taking
  // them empties the table in one match.
  Board b(1);
  for (int cell : {0, 4}) b[0].push_back(CardBase{.CardIndex = 0, .CardLayer = 0, .Position = cell});
  for (int id = 0; id < 2; ++id) b[0][static_cast<std::size_t>(id)].Id = id;
  Table t = TableOf(b);
  StartPlay(t, Tuning{});
  CheckBlockPerCard(t);
  EXPECT_FALSE(PlayOver(t));
  EXPECT_TRUE(AidsOpen(t));
  ASSERT_EQ(SelectCard(t, 0), TapResult::Selected);
  ASSERT_EQ(SelectCard(t, 1), TapResult::Matched);
  // The cards still shrink and the status is Normal: the clock runs on to the win.
  EXPECT_EQ(t.status, GameStatus::Normal);
  EXPECT_TRUE(ClockCounts(t));
  EXPECT_TRUE(PlayOver(t));
  EXPECT_FALSE(AidsOpen(t));
  EXPECT_FALSE(PausePlay(t));
  EXPECT_FALSE(ToggleHighlight(t));
  EXPECT_FALSE(PopUndo(t));
  EXPECT_EQ(t.status, GameStatus::Normal);
  EXPECT_FALSE(t.highlight);
  // A resume must not turn Win back into Normal, or the clock would count again.
  WinPlay(t);
  ResumePlay(t);
  EXPECT_EQ(t.status, GameStatus::Win) << "a won table was resumed";
  // A table that has no cards yet is not over.
  Table empty = Playing(100);
  EXPECT_FALSE(PlayOver(empty));
  EXPECT_TRUE(PausePlay(empty));
}

TEST(PlayRules, PauseResumeWinAndANewLevel) {
  Table t = Playing(5000);
  PausePlay(t);
  EXPECT_EQ(t.status, GameStatus::Pause);
  ResumePlay(t);
  ClockTick(t);
  ToggleHighlight(t);
  DrainTick(t);
  EXPECT_EQ(t.point, 4998);
  // One clock tick gives 1 second, and one drain tick in highlight mode takes 2 from 5000. 4998 is
  // still above the three-star edge of 4500.
  EXPECT_EQ(WinPlay(t), (WinOutcome{3, 4998, 1}));
  EXPECT_EQ(t.status, GameStatus::Win);
  ClockTick(t);
  DrainTick(t);
  EXPECT_EQ(Won(t), (WinOutcome{3, 4998, 1})) << "the win did not freeze the score and the clock";

  Tuning tuning;
  tuning.maxPoint = 300;
  // With highlight reset, a drain tick takes normalPoint, here 0, so the score stays at 300. A
  // table still on the default tuning would drop to 299.
  tuning.normalPoint = 0;
  StartPlay(t, tuning);
  EXPECT_EQ(t.point, 300);
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(t.status, GameStatus::Normal);
  EXPECT_FALSE(t.highlight);
  DrainTick(t);
  EXPECT_EQ(t.point, 300) << "the table does not play by the tuning it was set up with";
}

}  // namespace
}  // namespace game::board
