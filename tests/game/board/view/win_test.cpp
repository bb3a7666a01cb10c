// The end of a table: stars, the win (once), the saved progress and the win dialog's buttons.
#include <gtest/gtest.h>

#include "bot/autoplay.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "play_support.hpp"

namespace play_test {
namespace {

// The smallest table that can be won: two equal cards in one layer with free cells between them,
// so both can be tapped at once.
Board OnePair() { return Table({{{0, 0}, {0, 4}}}); }

// The second tap only starts the take animations. The extra second lets them finish, after which
// the win is decided.
void TakeThePair(Game& g) {
  g.TapCard(0);
  g.TapCard(1);
  g.eng.RunFor(1.0);
}

struct StarCase {
  int before;  // score just before the last match (which adds 10)
  int stars;
};

class StarsAtWin : public ::testing::TestWithParam<StarCase> {};

TEST_P(StarsAtWin, FollowTheScoreAndFillTheDialog) {
  Game g;
  g.Lay(OnePair());
  // Lay has switched the drain off, so the score stays at this value until the match adds its 10
  // points.
  g.play->SetCurrentPoint(GetParam().before);
  TakeThePair(g);
  ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  auto* win = g.play->Win->GetComponent<game::flow::screens::WinGameController>();
  EXPECT_EQ(win->Star, GetParam().stars);
  EXPECT_EQ(win->ScoreText->text, std::to_string(GetParam().before + 10));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(win->ListStar[static_cast<std::size_t>(k)]->gameObject()->activeSelf(), k < GetParam().stars);
  EXPECT_EQ(g.manager().AllMapData[0].Star, GetParam().stars);
}

// The final score decides, after the last 10 points: 4490 becomes 4500 and earns three stars, 4489
// ends at 4499 with two. In the same way 3000 gives two, 1500 gives one and 1499 none.
INSTANTIATE_TEST_SUITE_P(Scores, StarsAtWin,
                         ::testing::Values(StarCase{4490, 3}, StarCase{4489, 2}, StarCase{2990, 2},
                                           StarCase{1489, 0}, StarCase{1490, 1}, StarCase{7000, 3}));

TEST(Win, HappensOncePerTableAndSavesTheNextLevelUnlocked) {
  CountingStore store;
  Game g(1, 7, &store);
  g.Lay(OnePair());
  // The start on an empty store writes USER_DATA itself, so the counts are cleared to leave only
  // the writes made by the win.
  store.writes.clear();
  const int rating = store.GetInt("LEVEL_RATING");
  TakeThePair(g);  // both take animations end in one frame; each recomputes
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  EXPECT_EQ(g.Played("win"), 1);
  EXPECT_EQ(store.writes["USER_DATA"], 1);
  EXPECT_EQ(store.GetInt("LEVEL_RATING"), rating + 1);
  EXPECT_TRUE(g.play->Win->activeSelf());
  const std::string record = store.GetString("USER_DATA");
  // Level 1 is open with 3 stars and 6010 points, 6000 plus 10 for the match. Level 2 is now open
  // without a result, and the entry of level 3 still begins with 0 for locked.
  EXPECT_EQ(record.substr(0, 18), "+1-3-6010+1-0-0+0-");
  EXPECT_FALSE(g.manager().AllMapData[1].IsLock);
  EXPECT_TRUE(g.manager().AllMapData[2].IsLock);
}

TEST(Win, ALevelOpenedWhileLockedIsStoredUnlockedWithItsStars) {
  CountingStore store;
  Game g(25, 7, &store);  // as with --level 25 on a fresh store
  ASSERT_TRUE(g.manager().CurrentMapData->IsLock);
  g.Lay(OnePair());
  TakeThePair(g);
  ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  // The win unlocks the level just played as well as the next one; otherwise level 25 would hold
  // stars while still being locked.
  EXPECT_FALSE(g.manager().AllMapData[24].IsLock);
  EXPECT_FALSE(g.manager().AllMapData[25].IsLock);
  const std::string record = store.GetString("USER_DATA");
  // Entries are six characters while the level holds no stars: level 25 starts at 24 * 6.
  EXPECT_EQ(record.substr(24 * 6, 16), "+1-3-6010+1-0-0+");
}

TEST(Win, NoMoreStarsThanBeforeKeepsTheOldScoreButStillSaves) {
  CountingStore store;
  Game g(1, 7, &store);
  // The earlier result is put straight into the map data. The new game ends at 3500 + 10 = 3510,
  // worth two stars, so the stored 3 stars and 5000 points must survive.
  g.manager().AllMapData[0].Star = 3;
  g.manager().AllMapData[0].Score = 5000;
  g.Lay(OnePair());
  g.play->SetCurrentPoint(3500);
  store.writes.clear();
  TakeThePair(g);
  EXPECT_EQ(store.writes["USER_DATA"], 1);
  EXPECT_EQ(store.GetString("USER_DATA").substr(0, 15), "+1-3-5000+1-0-0");
}

TEST(Win, StarAnimationSoundsOncePerEarnedStar) {
  Game g;
  g.Lay(OnePair());
  g.play->SetCurrentPoint(3200);  // two stars
  TakeThePair(g);
  // The stars appear one after another once the dialog is open, so the sounds are counted only
  // after more time has passed.
  g.eng.RunFor(2.0);
  EXPECT_EQ(g.Played("add_star"), 2);
}

TEST(WinDialog, InitStarShowsScoreTimeAndStars) {
  Game g;
  auto* win = g.play->Win->GetComponent<game::flow::screens::WinGameController>();
  struct Case {
    int star, score, time;
    const char* clock;
  };
  // 754 seconds are 12 * 60 + 34. Minutes stop at 99 while the seconds go on: 6000 would be 100
  // minutes and shows \"99 : 00\", 6001 shows \"99 : 01\".
  for (const Case& c : {Case{2, 1840, 754, "12 : 34"}, Case{0, 0, 59, "00 : 59"}, Case{3, 9, 6000, "99 : 00"},
                        Case{1, 9, 6001, "99 : 01"}}) {
    win->InitStar(c.star, c.score, c.time);
    EXPECT_EQ(win->ScoreText->text, std::to_string(c.score));
    EXPECT_EQ(win->Time->text, c.clock);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(win->ListStar[static_cast<std::size_t>(k)]->gameObject()->activeSelf(), k < c.star);
  }
}

TEST(WinDialog, NextSetsUpTheFollowingLevelAndRetryTheSameOne) {
  // Level 20 is the last with 40 cards, so 60 cards after Next prove that a table for level 21 was
  // dealt. Had the second tap counted, the level would be 22.
  Game g(20);
  g.Lay(OnePair());
  TakeThePair(g);
  g.Tap("Next");
  g.Tap("Next");  // a second tap while leaving is not a second "next"
  g.eng.RunFor(2.6);  // the wait for an interstitial, then the overlay
  EXPECT_FALSE(g.play->Win->activeSelf());
  EXPECT_EQ(g.play->CurrentLevel, 21);
  EXPECT_EQ(g.manager().LastLevel, 21);
  EXPECT_EQ(g.play->Level->text, "21");
  EXPECT_EQ(g.CardsOnTable(), 60);
  EXPECT_EQ(g.play->PlayGame->alpha, 1.0f);
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);

  // The real table is replaced by a single pair again, so the 60 cards after Retry can only come
  // from a new deal of level 21.
  g.Lay(OnePair());
  TakeThePair(g);
  g.Tap("Retry");
  g.eng.RunFor(2.6);
  EXPECT_EQ(g.play->CurrentLevel, 21);
  EXPECT_EQ(g.CardsOnTable(), 60);
  EXPECT_FALSE(g.play->Win->activeSelf());
}

TEST(WinDialog, NextAfterTheLastLevelBuildsItAgainAndOpensTheLevelSelect) {
  Game g(999);
  g.Lay(OnePair());
  TakeThePair(g);
  g.Tap("Next");
  g.eng.RunFor(2.6);
  EXPECT_EQ(g.play->CurrentLevel, 999);
  EXPECT_EQ(g.CardsOnTable(), 60);
  // The table is built but its view is hidden, because the level select is in front.
  EXPECT_EQ(g.play->PlayGame->alpha, 0.0f);
}

TEST(Progress, AWonLevelIsThereAtTheNextStartFromTheStoreFile) {
  TempDir dir;
  {
    auto store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path);
    // The Game holds a plain pointer to the store. Declared after it, the Game is destroyed first,
    // and the end of the block then closes the store before the file is opened again.
    Game g(std::nullopt, 11, store.get());
    EXPECT_EQ(g.manager().LastLevel, 1);  // a fresh store opens on level 1
    const bot::LevelResult r = bot::PlayLevel(g.eng, 1);
    ASSERT_TRUE(r.cleared);
    EXPECT_EQ(r.pairs, 20);
  }
  auto store = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dir.path);
  // No level is requested, so what is checked below comes from the stored record.
  Game g(std::nullopt, 12, store.get());
  EXPECT_GE(g.manager().AllMapData[0].Star, 1);
  EXPECT_FALSE(g.manager().AllMapData[1].IsLock);
  EXPECT_EQ(g.manager().LastLevel, 2);  // the level select opens on its page
}

}  // namespace
}  // namespace play_test
