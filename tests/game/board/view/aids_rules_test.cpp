// Rules of the aids and the dead table that a careless change could break without any other test
// noticing: who may ask for a shuffle while input is locked, the single re-lay of a run, the
// overlay colours in both highlight modes, and the end of the score drain.
#include <gtest/gtest.h>

#include "play_support.hpp"

namespace play_test {
namespace {

// The overlay's colours, written out: a changed constant must not carry the tests along.
constexpr engine::Color kLockedTint{0.7f, 0.6f, 0.5f, 1.0f};
constexpr engine::Color kClearTint{1.0f, 1.0f, 1.0f, 0.0f};
constexpr engine::Color kDarkShade{0.0f, 0.0f, 0.0f, 100.0f / 255.0f};

// Four cards, every picture different: no deal can make a free pair, so the table runs through
// forced shuffles and re-lays for as long as it is played.
Board NoPairEver() { return Table({{{0, 0}, {1, 4}, {2, 8}, {3, 12}}}); }

TEST(ShuffleGuard, DuringAForcedRunAPressGoesAheadAsOneMoreFreeShuffle) {
  Game g;
  g.Lay(NoPairEver());
  // The set-up's request started the run; the end of its deal asked again with input locked and
  // went ahead, which makes the run a forced one.
  g.eng.RunFor(0.55);
  ASSERT_EQ(g.play->table().run.continousShuffle, 2) << "the request that ends a shuffle was held off";
  ASSERT_TRUE(g.play->table().run.isShuffleLose);
  ASSERT_FALSE(g.play->canClick);
  const int points = g.play->CurrentPoint();
  g.play->OnShuffleClick();
  EXPECT_EQ(g.play->table().run.continousShuffle, 3) << "a press during a forced run was ignored";
  EXPECT_EQ(g.play->CurrentPoint(), points) << "a shuffle of a forced run cost points";
}

TEST(ShuffleGuard, AnUndoPuttingBackHalfAPairAsksForNoShuffle) {
  Game g;
  // Card 3 (layer 1) covers card 0. Taking the pair 3 and 2 frees card 0; undoing it puts card 3
  // back first, which leaves cards 1 and 3 free with different pictures for a moment.
  g.Lay(Table({{{2, 16}, {2, 100}, {1, 200}}, {{1, 17}}}));
  ASSERT_FALSE(g.Card(0)->CurrentCard.CanClick);
  g.TapCard(3);
  g.TapCard(2);
  g.eng.RunFor(1.5);
  ASSERT_TRUE(g.play->canClick);
  const int points = g.play->CurrentPoint();
  g.play->OnUndoClick();
  g.eng.RunFor(1.5);
  EXPECT_EQ(g.play->Stats().shuffles, 0) << "the half-way recomputation of an undo shuffled";
  EXPECT_EQ(g.play->table().run.continousShuffle, 0);
  EXPECT_EQ(g.play->CurrentPoint(), points - g.play->PointPerMatch());
  EXPECT_TRUE(g.play->canClick);
}

TEST(ShuffleGuard, ARunReLaysOnceWhateverIsAskedWhileTheReLayIsDue) {
  Game g;
  g.Lay(NoPairEver());
  g.eng.RunFor(1.55);  // three shuffles dealt; the fourth request scheduled the re-lay
  ASSERT_TRUE(g.play->table().run.blockDup);
  ASSERT_EQ(g.play->Stats().relays, 0);
  const int points = g.play->CurrentPoint();
  g.play->OnShuffleClick();  // goes ahead (forced run) and finds the re-lay already due
  g.play->OnShuffleClick();
  EXPECT_EQ(g.play->CurrentPoint(), points);
  g.eng.RunFor(0.5);
  EXPECT_EQ(g.play->Stats().relays, 1) << "a second re-lay was scheduled while one was due";
  EXPECT_EQ(g.play->Stats().shuffles, 3);
}

// A table of 40 free cards, rows of five three columns apart.
Board ManyFreeCards() {
  Board b(1);
  int picture = 0;
  for (int row = 0; row < 15; row += 2)
    for (int col = 0; col < 15; col += 3) {
      CardBase c;
      c.CardIndex = picture++ / 2;
      c.Position = row * 15 + col;
      b[0].push_back(c);
    }
  return b;
}

TEST(Overlay, WithHighlightOffAboutTwoInThreeFreeCardsAreShadedDark) {
  Game g;
  int dark = 0, clear = 0;
  for (int table = 0; table < 10; ++table) {
    g.Lay(ManyFreeCards());
    for (const auto* c : ViewsOf(g.play, g.play->table().laid)) {
      ASSERT_TRUE(c->CurrentCard.CanClick);
      const engine::Color tint = c->Block->color;
      ASSERT_TRUE(tint == kDarkShade || tint == kClearTint)
          << tint.r << " " << tint.g << " " << tint.b << " " << tint.a;
      (tint == kDarkShade ? dark : clear) += 1;
    }
  }
  ASSERT_EQ(dark + clear, 400);
  // One draw of three per card: 0 clear, 1 or 2 dark. 400 cards put the share well inside this.
  EXPECT_NEAR(dark / 400.0, 2.0 / 3.0, 0.08) << dark << " dark, " << clear << " clear";
}

// Card 1 is hemmed in by cards 0 and 2 until they are taken; card 3 is its partner.
Board HemmedPair() { return Table({{{1, 32}, {2, 34}, {1, 36}, {2, 200}}}); }

TEST(Overlay, WithHighlightOnLockedCardsAreTintedAndACardFreedByPlayClearsAtOnce) {
  Game g;
  g.Lay(HemmedPair());
  g.Tap("HightLightButton");
  ASSERT_TRUE(g.play->IsHightLight());
  EXPECT_EQ(g.Card(1)->Block->color, kLockedTint);
  for (int id : {0, 2, 3}) EXPECT_EQ(g.Card(id)->Block->color, kClearTint) << id;
  g.TapCard(0);
  g.TapCard(2);
  g.eng.RunFor(0.65);  // the shrink is over; the recomputation freed card 1
  ASSERT_TRUE(g.Card(1)->CurrentCard.CanClick);
  EXPECT_EQ(g.Card(1)->Block->color, kClearTint) << "a freed card kept its lock tint in highlight mode";
}

TEST(Overlay, WithHighlightOffACardFreedByPlayKeepsItsTintUntilTheNextRepaint) {
  Game g;
  g.Lay(HemmedPair());
  ASSERT_FALSE(g.play->IsHightLight());
  EXPECT_EQ(g.Card(1)->Block->color, kLockedTint);
  g.TapCard(0);
  g.TapCard(2);
  g.eng.RunFor(0.65);
  ASSERT_TRUE(g.Card(1)->CurrentCard.CanClick);
  EXPECT_EQ(g.Card(1)->Block->color, kLockedTint);
  EXPECT_FALSE(g.Card(1)->Block->raycastTarget) << "the freed card's overlay still takes its taps";
}

TEST(ScoreLoop, EndsAtZeroAndALaterMatchDoesNotStartItAgain) {
  Game g;
  g.play->tuning.maxPoint = 3;
  g.Lay(Table({{{0, 0}, {0, 4}, {1, 8}, {1, 12}}}), /*drain=*/true);
  g.eng.RunFor(3.5);
  ASSERT_EQ(g.play->CurrentPoint(), 0);
  g.eng.RunFor(2.0);
  EXPECT_EQ(g.play->CurrentPoint(), 0);
  g.TapCard(0);
  g.TapCard(1);
  EXPECT_EQ(g.play->CurrentPoint(), g.play->PointPerMatch());
  g.eng.RunFor(5.0);
  EXPECT_EQ(g.play->CurrentPoint(), g.play->PointPerMatch()) << "the drain came back after a match";
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
}

}  // namespace
}  // namespace play_test
