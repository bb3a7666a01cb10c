// A table written as text reads back as the same table, whatever play brought it to; a text
// that is damaged, cut short or inconsistent is refused with a reason, never laid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/table.hpp"
#include "game/board/table_text.hpp"

namespace game::board {
namespace {

/// Everything a table keeps from one change to the next; the free cards are recomputed when
/// it is laid again, the selection and status are not kept.
void ExpectSameTable(const Table& a, const Table& b) {
  ASSERT_EQ(a.cards.size(), b.cards.size());
  for (std::size_t i = 0; i < a.cards.size(); ++i) {
    SCOPED_TRACE("card " + std::to_string(i));
    EXPECT_EQ(a.cards[i].id, b.cards[i].id);
    EXPECT_EQ(a.cards[i].picture, b.cards[i].picture);
    EXPECT_EQ(a.cards[i].layer, b.cards[i].layer);
    EXPECT_EQ(a.cards[i].cell, b.cards[i].cell);
    EXPECT_EQ(a.cards[i].onTable, b.cards[i].onTable);
  }
  EXPECT_EQ(a.layers, b.layers);
  EXPECT_EQ(a.laid, b.laid);
  EXPECT_EQ(a.undo, b.undo);
  EXPECT_EQ(a.run.continousShuffle, b.run.continousShuffle);
  EXPECT_EQ(a.run.isShuffleLose, b.run.isShuffleLose);
  EXPECT_EQ(a.run.blockDup, b.run.blockDup);
  EXPECT_EQ(a.run.hiddenDeals, b.run.hiddenDeals);
  EXPECT_EQ(a.tuning.maxPoint, b.tuning.maxPoint);
  EXPECT_EQ(a.tuning.tickSeconds, b.tuning.tickSeconds);
  EXPECT_EQ(a.tuning.maxStars, b.tuning.maxStars);
  EXPECT_EQ(a.point, b.point);
  EXPECT_EQ(a.seconds, b.seconds);
  EXPECT_EQ(a.highlight, b.highlight);
}

/// A level's table played some way by the rules: pairs taken, an undo, a shuffle dealt or still
/// due, a re-lay.
Table Played(int level, std::uint32_t seed, int moves) {
  engine::Random rng(seed);
  Tuning tuning;
  tuning.tickSeconds = 0.7f;  // a tick that is no whole number
  Table t = NewTable(GenerateRandomMap(), level, 36, rng);
  StartPlay(t, tuning);
  CheckBlockPerCard(t);
  for (int m = 0; m < moves; ++m) {
    if (m % 7 == 6) {
      if (const auto p = PopUndo(t)) {
        PutBack(t, p->first);
        PutBack(t, p->second);
      }
    }
    if (const auto pair = HintPair(t)) {
      SelectCard(t, pair->first);
      SelectCard(t, pair->second);
      MatchBonus(t);
    } else {
      const ShuffleStep step = RequestShuffle(t);
      ChargeShuffle(t, step);
      if (step.relay) {
        RelayDue(t);
        Relay(t, rng);
        RelayDone(t);
      } else if (m % 2 == 0) {
        DealPictures(t, rng);
      }
    }
    CheckBlockPerCard(t);
    ClockTick(t);
    DrainTick(t);
  }
  if (moves % 3 == 0) ToggleHighlight(t);
  return t;
}

TEST(TableText, APlayedTableReadsBackAsItWas) {
  for (int level : {1, 20, 21, 300}) {
    for (int moves : {0, 3, 11, 40}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(moves) + " moves");
      const Table t = Played(level, static_cast<std::uint32_t>(level * 31 + moves), moves);
      const std::string text = TableText(t);
      const ReadTableResult back = ReadTable(text);
      ASSERT_TRUE(back.table) << back.error << "\n" << text;
      ExpectSameTable(t, *back.table);
      EXPECT_EQ(TableText(*back.table), text);
    }
  }
}

TEST(TableText, EveryCutOfTheTextIsRefused) {
  const std::string text = TableText(Played(25, 4, 9));
  // Every line but the last ends in a line break: any shorter text lacks a line or a number.
  for (std::size_t n = 0; n + 1 < text.size(); ++n) {
    const ReadTableResult r = ReadTable(std::string_view(text).substr(0, n));
    if (r.table) {
      ADD_FAILURE() << "read after " << n << " of " << text.size() << " characters";
      break;
    }
    ASSERT_FALSE(r.error.empty());
  }
}

/// The text of a small hand-made table: cards 0 and 1 (picture 5) on layer 0, 2 and 3
/// (picture 8) taken, their pair in the undo history.
std::string Small() {
  return "cards 4\n"
         "card 0 5 0 10 1\ncard 1 5 0 40 1\ncard 2 8 0 70 0\ncard 3 8 0 100 0\n"
         "layers 1\nlayer 0 0 1\nlaid 0 1 2 3\nundo 2 3\nrun 0 0 0 0\n"
         "tuning 6000 1 10 60 60 1000 4 3\nscore 5990\nclock 10\nhighlight 0\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(TableText, ADamagedOrInconsistentTableIsRefusedWithItsFault) {
  ASSERT_TRUE(ReadTable(Small()).table) << ReadTable(Small()).error;
  struct Case {
    const char* what;
    std::string text;
    const char* says;  // part of the reason
  };
  const std::vector<Case> cases = {
      {"a line left over", Small() + "score 1\n", "more lines"},
      {"a word unknown", Replaced(Small(), "clock 10", "time 10"), "\"clock\" expected"},
      {"a number with a sign", Replaced(Small(), "score 5990", "score +5990"), "no number"},
      {"a number too large", Replaced(Small(), "clock 10", "clock 2147483648"), "no number"},
      {"a cell off the grid", Replaced(Small(), "card 1 5 0 40 1", "card 1 5 0 225 1"), "no number"},
      {"a layer above the top", Replaced(Small(), "card 1 5 0 40 1", "card 1 5 4 40 1"), "no number"},
      {"cards out of order", Replaced(Small(), "card 1 5 0 40 1", "card 0 5 0 40 1"), "no number"},
      {"a card on the table twice", Replaced(Small(), "layer 0 0 1", "layer 0 0 1 1"), "twice"},
      {"a card on no list", Replaced(Small(), "layer 0 0 1", "layer 0 0"), "no layer's list"},
      {"a taken card on a list", Replaced(Small(), "layer 0 0 1", "layer 0 0 1 2"), "against its record"},
      {"two cards on one cell", Replaced(Small(), "card 1 5 0 40 1", "card 1 5 0 10 1"), "two cards on cell 10"},
      {"a picture without its partner", Replaced(Small(), "card 1 5 0 40 1", "card 1 6 0 40 1"), "no partner"},
      {"a card laid twice", Replaced(Small(), "laid 0 1 2 3", "laid 0 1 2 3 3"), "laid twice"},
      {"a card on the table never laid", Replaced(Small(), "laid 0 1 2 3", "laid 1 2 3"), "never laid"},
      {"an undo of a card on the table", Replaced(Small(), "undo 2 3", "undo 0 1"), "not a taken card"},
      {"an undo pair cut in half", Replaced(Small(), "undo 2 3", "undo 2"), "second card"},
      {"an id beyond the cards", Replaced(Small(), "undo 2 3", "undo 2 4"), "no number"},
      {"a tick that stops the clock", Replaced(Small(), "60 60 1000 4", "60 60 9 4"), "no number from 10"},
      {"a tick that is no number", Replaced(Small(), "60 60 1000 4", "60 60 0.5 4"), "no number"},
      {"no star scale", Replaced(Small(), "tuning 6000", "tuning 0"), "no number"},
      {"deals beyond any run", Replaced(Small(), "run 0 0 0 0", "run 0 0 0 65"), "no number"},
      {"a flag that is no flag", Replaced(Small(), "highlight 0", "highlight 2"), "no number"},
      {"a line break inside", Replaced(Small(), "score 5990", "score\n5990"), "takes 1 numbers"},
      {"two spaces", Replaced(Small(), "score 5990", "score  5990"), "takes 1 numbers"},
      {"no cards", Replaced(Small(), "cards 4", "cards 0"), "no number"},
      {"more cards than a re-lay can lay", Replaced(Small(), "cards 4", "cards 65"), "no number"},
      {"empty", "", "ends before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadTableResult r = ReadTable(c.text);
    EXPECT_FALSE(r.table);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace game::board
