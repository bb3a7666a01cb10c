// The way through the game's screens: start-up overlay, home and its questions, the level
// select's pages, the play screen's dialogs, tips and the interstitial pacing.
#include <gtest/gtest.h>

#include "screens_support.hpp"

namespace screens_test {
namespace {

// Plays the game from outside as a player would: each test builds its own Game, taps named
// objects, lets time pass with Run and then checks which screens show, what the controllers hold
// and what was stored. A Game can take a callback that fills the preference store and a level to
// start in, which skips the start-up overlay and home. Otherwise control passes from the overlay
// to home, on to the level select and from there to the play screen with its dialogs. The waits
// add up within a test, so their order and lengths matter: many stop just before a delay ends and
// then step just past it.
TEST(StartUp, TheOverlayFillsForFourSecondsThenTheHomeScreenShows) {
  Game g;
  EXPECT_TRUE(g.Shown(g.loading));
  EXPECT_TRUE(g.Hidden(g.home));
  EXPECT_TRUE(g.Hidden(g.select));
  EXPECT_TRUE(g.Hidden(g.play));
  auto* bar = g.Get<engine::Image>("LoadingBar");
  g.Run(2.0);
  // Two of the four seconds give a fill of 0.5; the tolerance of 0.02 equals 0.08 s of filling,
  // which leaves room for the frame steps.
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f);
  // 2.0 + 1.9 = 3.9 s, just short of the switch; the 0.15 s further down makes 4.05 s, just past
  // it. Other tests run 4.05 s at once to get to home.
  g.Run(1.9);
  EXPECT_TRUE(g.Hidden(g.home));
  EXPECT_TRUE(g.Shown(g.loading));
  g.Run(0.15);
  EXPECT_TRUE(g.Shown(g.home));
  EXPECT_TRUE(g.Hidden(g.loading));
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_TRUE(g.Hidden(g.select));
  EXPECT_TRUE(g.Hidden(g.play));
  // The overlay takes the taps meant for the screens below while it shows: none reached home.
  EXPECT_FALSE(g.home->waiting());
}

TEST(StartUp, ALevelFromTheCommandLineOpensAtOnce) {
  Game g(TipSeen, 25);
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_TRUE(g.Hidden(g.loading));
  EXPECT_TRUE(g.Hidden(g.home));
  EXPECT_EQ(g.play->CurrentLevel, 25);
  // Five seconds outlast the four of the start-up overlay, so a switch to home that was still
  // pending would have happened by the next check.
  g.Run(5.0);
  EXPECT_TRUE(g.Hidden(g.home));  // no transition is left running towards it
}

TEST(Home, PlayWithoutAdsShowsTheIndicatorForThreeSecondsThenTheLevelSelect) {
  Game g;
  g.Run(4.05);
  g.Tap("PlayButton");
  g.Tap("PlayButton");  // a second tap during the wait starts nothing more
  EXPECT_TRUE(g.Active("HomeLoading"));
  // Two taps but one click sound: the second tap is dropped before it plays anything.
  EXPECT_EQ(g.Played("click"), 1);
  g.Run(2.9);
  EXPECT_TRUE(g.Shown(g.home));
  EXPECT_TRUE(g.Active("HomeLoading"));
  // 2.9 + 0.1 completes the three seconds. The checks before this step show that home stays up for
  // the whole wait and does not make way early.
  g.Run(0.1);
  EXPECT_FALSE(g.Active("HomeLoading"));
  EXPECT_TRUE(g.Hidden(g.home));
  EXPECT_TRUE(g.Shown(g.select));
  EXPECT_TRUE(g.Hidden(g.loading));  // no overlay on this way
  EXPECT_FALSE(g.home->waiting());
}

TEST(Home, OutsideLinksAndShare) {
  Game g;
  g.Run(4.05);
  g.Tap("RateButton");
  g.Tap("MoreGamesButton");
  g.Tap("SocialButton");
  g.Tap("ShareButton");
  // Four buttons were tapped but three addresses are expected: sharing does not go through the
  // hook that opens addresses, though it clicks like the others, hence the four clicks below.
  ASSERT_EQ(g.opened.size(), 3u);
  EXPECT_EQ(g.opened[0], "market://details?id=org.tilematch.game");
  EXPECT_EQ(g.opened[1], "market://search?id=TilematchStudio");
  EXPECT_EQ(g.opened[2], g.home->SocialPageUrl);
  // rfind with start position 0 can match nowhere but at the front, so a result of 0 means the
  // address begins with this prefix.
  EXPECT_EQ(g.opened[2].rfind("https://", 0), 0u);
  EXPECT_EQ(g.Played("click"), 4);
}

TEST(Quit, NoClosesTheQuestionAndYesEndsTheRun) {
  Game g;
  g.Run(4.05);
  g.Tap("QuitButton");
  EXPECT_TRUE(g.Active("QuitGame"));
  EXPECT_TRUE(g.sm->lastBanner);
  g.Tap("QuitNo");
  EXPECT_FALSE(g.Active("QuitGame"));
  EXPECT_FALSE(g.eng.quitRequested());
  g.Tap("QuitButton");
  // Looking at more games leaves the question open, which is why QuitYes can be tapped next
  // without opening it again.
  g.Tap("QuitMoreGames");
  EXPECT_EQ(g.opened.back(), "market://search?id=TilematchStudio");
  g.Tap("QuitYes");
  EXPECT_TRUE(g.eng.quitRequested());
}

// ---- Level select -------------------------------------------------------------------------

TEST(LevelSelect, OpensOnThePageOfTheLastLevel) {
  // A page holds 15 levels, so the page is (last - 1) / 15 + 1 in whole numbers: 15 gives 1, 16
  // gives 2, 500 gives 499 / 15 + 1 = 34. The nine dots keep the current page in the middle (slot
  // 4) until an end stops them: page 2 sits at slot 1, and page 67 at slot 8 of the dots for pages
  // 59 to 67.
  struct Case {
    int last, page;
    bool previous, next;  // whether the side containers show a page
    int slot;             // where the current page's dot is among the nine shown, from the left
  };
  for (const Case c : {Case{1, 1, false, true, 0}, Case{15, 1, false, true, 0}, Case{16, 2, true, true, 1},
                       Case{500, 34, true, true, 4}, Case{999, 67, true, false, 8}}) {
    Game g([&](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(c.last)); });
    g.ToLevelSelect();
    ASSERT_TRUE(g.Shown(g.select)) << c.last;
    EXPECT_EQ(g.sm->LastLevel, c.last);
    EXPECT_EQ(g.select->currentPageShown(), c.page) << c.last;
    // 999 levels at 15 a page fill 66 pages and leave nine levels for page 67.
    EXPECT_EQ(g.select->pages(), 67);
    // The containers are looked up by their x position. One whose side has no page stays in place
    // but is made clear, so the alpha tells whether a neighbour exists.
    EXPECT_EQ(g.ContainerAt(-720)->alpha, c.previous ? 1.0f : 0.0f) << c.last;
    EXPECT_EQ(g.ContainerAt(720)->alpha, c.next ? 1.0f : 0.0f) << c.last;
    EXPECT_EQ(g.ContainerAt(0)->alpha, 1.0f);
    EXPECT_EQ(g.select->TemplatePosList.size(), 67u);
    EXPECT_EQ(g.select->TemplatePosList[static_cast<std::size_t>(c.page - 1)]->sprite, g.select->CurrentPos);
    // Picks a dot that is not the current page's: the second dot when page 1 is current, otherwise
    // the first.
    EXPECT_EQ(g.select->TemplatePosList[c.page == 1 ? 1u : 0u]->sprite, g.select->NormalPos);
    // Only the dots of the nearby pages show, evenly spaced and centred, in page order.
    std::vector<const engine::Image*> shown;
    for (const engine::Image* dot : g.select->TemplatePosList)
      if (dot->gameObject()->activeInHierarchy()) shown.push_back(dot);
    ASSERT_EQ(shown.size(), 9u) << c.last;
    EXPECT_EQ(shown[static_cast<std::size_t>(c.slot)]->sprite, g.select->CurrentPos) << c.last;
    // The row is centred on x = 0, so the outermost dots must have opposite positions. The loop
    // below then requires each dot to stand more than 20 units to the right of the one before.
    EXPECT_FLOAT_EQ(shown.front()->gameObject()->WorldRect().x, -shown.back()->gameObject()->WorldRect().x);
    for (std::size_t i = 1; i < shown.size(); ++i)
      EXPECT_GT(shown[i]->gameObject()->WorldRect().x, shown[i - 1]->gameObject()->WorldRect().x + 20);
  }
}

TEST(LevelSelect, TheLastPageShowsNineLevelsAndTheButtonsShowDigitsStarsAndLocks) {
  Game g([](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(999, 2)); });
  g.ToLevelSelect();
  auto page = g.MiddlePage();
  ASSERT_EQ(page.size(), 15u);
  // Page 67 starts at 66 * 15 + 1 = 991, so indexes 0 to 8 are levels 991 to 999. The six buttons
  // left over remain in the page but are scaled to zero, which is why the page still has 15.
  for (int i = 0; i < 15; ++i) {
    auto* b = page[static_cast<std::size_t>(i)];
    EXPECT_EQ(b->gameObject()->localScale.x, i < 9 ? 1.0f : 0.0f) << i;
    if (i < 9) {
      EXPECT_EQ(b->data().Level, 991 + i);
    }
  }
  // Level 991 was won with two stars: stars one and two opaque, three clear; three digits.
  const auto* won = page[0];
  EXPECT_EQ(won->StarNum[0]->color.a, 1.0f);
  EXPECT_EQ(won->StarNum[1]->color.a, 1.0f);
  EXPECT_EQ(won->StarNum[2]->color.a, 0.0f);
  EXPECT_EQ(won->BgLevel->color.a, 0.0f);
  // The digits of 991 from the left: slots 0 and 1 take the sprite for 9, slot 2 the one for 1.
  for (int d = 0; d < 3; ++d) EXPECT_EQ(won->LevelName[static_cast<std::size_t>(d)]->sprite, won->LevelNumber[d == 2 ? 1 : 9]);
  // Total: 998 levels of two stars.
  EXPECT_EQ(g.select->StarText->text, "1996 / 2997");
}

TEST(LevelSelect, AFreshStartShowsOneOpenLevelAndLocksTheRest) {
  Game g;
  g.ToLevelSelect();
  EXPECT_EQ(g.select->StarText->text, "0 / 2997");
  auto page = g.MiddlePage();
  const auto* one = page[0];
  EXPECT_EQ(one->BgLevel->color.a, 0.0f);
  EXPECT_EQ(one->LevelName[0]->sprite, one->LevelNumber[1]);
  EXPECT_EQ(one->LevelName[0]->color.a, 1.0f);
  // A one-digit number uses the first slot. The other two must lose their sprite and turn clear as
  // well, so that no digit shows beside it.
  for (int d = 1; d < 3; ++d) {
    EXPECT_EQ(one->LevelName[static_cast<std::size_t>(d)]->sprite, nullptr);
    EXPECT_EQ(one->LevelName[static_cast<std::size_t>(d)]->color.a, 0.0f);
  }
  const auto* seven = page[6];  // locked: cover, no digits, no stars
  EXPECT_EQ(seven->BgLevel->color.a, 1.0f);
  for (const auto* slot : seven->LevelName) EXPECT_EQ(slot->color.a, 0.0f);
  for (const auto* star : seven->StarNum) EXPECT_EQ(star->color.a, 0.0f);

  // Touching a locked level: the click, nothing else.
  const engine::Rect r = seven->gameObject()->WorldRect();
  // Getting to the level select has already clicked, so the sound is counted from here instead of
  // from zero.
  const int clicks = g.Played("click");
  g.TapAt({r.x, r.y});
  EXPECT_EQ(g.Played("click"), clicks + 1);
  // No map data was chosen, so the tap did not start loading a level behind the screen that still
  // shows.
  EXPECT_EQ(g.sm->CurrentMapData, nullptr);
  EXPECT_TRUE(g.Shown(g.select));
}

TEST(LevelSelect, OnlyADragBeyondFiftyTurnsAPageAndNeverPastTheEnds) {
  Game g([](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(20)); });
  g.ToLevelSelect();
  ASSERT_EQ(g.select->currentPageShown(), 2);
  // The steps share one game and build on each other: from page 2 the two short drags change
  // nothing, then the pages go 1, 1, 2, 3. The second drag of 60 asks for a page before the first
  // and is refused.
  struct Step {
    float dx;
    int page;
  };
  // Left is the next page; 40 either way turns none; page 1 has nothing to its left.
  for (const Step s : {Step{-40, 2}, Step{40, 2}, Step{60, 1}, Step{60, 1}, Step{-60, 2}, Step{-60, 3}}) {
    g.Drag(s.dx);
    // A turn moves for 0.2 s, so 0.25 s lets it finish before the page and the resting position
    // are read.
    g.Run(0.25);
    EXPECT_EQ(g.select->currentPageShown(), s.page) << s.dx;
    // The view has to return to this position after a refused drag as well as after a turn, or the
    // pages would drift from one drag to the next.
    EXPECT_EQ(g.select->ScrollView->localPosition, (engine::Vec2{0, 150}));
    EXPECT_TRUE(g.select->ScrollRect->enabled);
  }
  // After the turns the containers rest at -720, 0 and 720 with the neighbouring pages.
  EXPECT_EQ(g.MiddlePage()[0]->data().Level, 31);
  ASSERT_NE(g.ContainerAt(-720), nullptr);
  ASSERT_NE(g.ContainerAt(720), nullptr);
}

TEST(LevelSelect, TheLastPageTurnsNoFurtherAndKeepsItsNextContainerClear) {
  Game g([](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(999)); });
  g.ToLevelSelect();
  // Dragging left on page 67 asks for a page 68 and is refused. The drag back to 66 then shows
  // that the refusal left the paging usable, with pages 65 and 67 on either side.
  g.Drag(-60);
  g.Run(0.25);
  EXPECT_EQ(g.select->currentPageShown(), 67);
  g.Drag(60);
  g.Run(0.25);
  EXPECT_EQ(g.select->currentPageShown(), 66);
  EXPECT_EQ(g.ContainerAt(720)->alpha, 1.0f);
  EXPECT_EQ(g.ContainerAt(-720)->alpha, 1.0f);
}

TEST(LevelSelect, ALevelTappedDuringATurnLeavesTheSelectWorkingForTheNextVisit) {
  Game g([](engine::PreferenceStore& s) {
    // With the tips already seen, the tip page does not open at the level start and cover the
    // pause button tapped later.
    TipSeen(s);
    s.SetString("USER_DATA", Progress(20));
  });
  g.ToLevelSelect();
  g.Drag(60);  // towards page 1: the move runs for 0.2 s
  ASSERT_TRUE(g.select->turning());
  // The position is read after the drag has begun, because the button is moving and the tap must
  // hit it where it is now.
  const engine::Rect r = g.MiddlePage()[0]->gameObject()->WorldRect();  // level 16, moving
  g.TapAt({r.x, r.y});
  ASSERT_TRUE(g.Hidden(g.select));
  // The overlay between two screens lasts about a second here, against four at start-up; 1.05 s
  // takes the test past it.
  g.Run(1.05);
  g.Tap("PauseButton");
  g.Tap("PauseBack");
  g.Run(1.05);
  ASSERT_TRUE(g.Shown(g.select));
  EXPECT_FALSE(g.select->turning());
  // The turn was cut off when the select was hidden, so its offset and its turning flag must be
  // cleared by the next visit. Otherwise the page would stand askew and the drag below would be
  // ignored.
  EXPECT_EQ(g.select->ScrollView->localPosition, (engine::Vec2{0, 150}));
  EXPECT_EQ(g.select->currentPageShown(), 2);  // the page of the level played
  g.Drag(-60);
  g.Run(0.25);
  EXPECT_EQ(g.select->currentPageShown(), 3);
}

TEST(LevelSelect, WheelNotchesAndArrowKeysTurnOnePageEach) {
  Game g([](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(20)); });
  g.ToLevelSelect();
  g.eng.PushWheel(-2);  // towards the player: two pages on
  // One frame is enough to begin the first of the two turns; the second follows within the next
  // second, from page 2 to 4.
  g.eng.Frame(kFrame);
  EXPECT_TRUE(g.select->turning());
  g.Run(1.0);
  EXPECT_EQ(g.select->currentPageShown(), 4);
  // The arrow names the side of the wanted page, so Left goes back, while dragging to the left
  // goes forward.
  g.eng.PushKey({engine::Key::Left});
  g.Run(0.5);
  EXPECT_EQ(g.select->currentPageShown(), 3);
  g.eng.PushKey({engine::Key::Right});
  g.Run(0.5);
  EXPECT_EQ(g.select->currentPageShown(), 4);
  // From page 4 three of the ten notches can be used; the rest must be dropped at page 1.
  g.eng.PushWheel(10);  // more pages back than there are: stops at page 1
  g.Run(3.0);
  EXPECT_EQ(g.select->currentPageShown(), 1);
}

TEST(LevelSelect, AnOpenLevelIsBuiltWhileHiddenThenShownAfterTheOverlay) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetString("USER_DATA", Progress(3));
  });
  g.ToLevelSelect();
  // Index 1 on page 1 is level 2, which is open because the progress reaches level 3.
  const engine::Rect r = g.MiddlePage()[1]->gameObject()->WorldRect();
  g.TapAt({r.x, r.y});
  EXPECT_TRUE(g.Hidden(g.select));
  EXPECT_TRUE(g.Shown(g.loading));
  EXPECT_TRUE(g.Hidden(g.play));
  EXPECT_EQ(g.play->CurrentLevel, 2);
  EXPECT_EQ(g.play->AllCard.size(), 40u);  // laid already
  // LastLevel was 3 on opening and drops to 2: it follows the level last played, not the highest
  // one unlocked.
  EXPECT_EQ(g.sm->LastLevel, 2);
  g.Run(1.05);
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_TRUE(g.Hidden(g.loading));

  // Back from the pause dialog: the level select after the overlay, and no progress written.
  const int saves = g.store.Writes("USER_DATA");
  g.Tap("PauseButton");
  g.Tap("PauseBack");
  EXPECT_TRUE(g.Hidden(g.play));
  g.Run(1.05);
  EXPECT_TRUE(g.Shown(g.select));
  EXPECT_EQ(g.store.Writes("USER_DATA"), saves);

  // And back home from the level select at once.
  g.Tap("LevelBack");
  EXPECT_TRUE(g.Shown(g.home));
  EXPECT_TRUE(g.Hidden(g.select));
}

// ---- The win and pause dialogs -------------------------------------------------------------

TEST(WinDialog, NextAfterLevelTwentyPlaysLevelTwentyOneAfterTheWaitAndTheOverlay) {
  Game g(TipSeen, 20);
  g.LayOnePair();
  g.WinThePair();
  ASSERT_TRUE(g.Active("Win"));
  // AllMapData counts from zero, so index 20 is level 21, unlocked by winning level 20.
  EXPECT_FALSE(g.sm->AllMapData[20].IsLock);
  g.Tap("Next");
  g.Tap("Next");  // ignored while the first one waits
  // Next waits 1.5 s for an interstitial: 1.45 s is just before its end, and the 0.1 s below steps
  // past it. The overlay then takes about another second.
  g.Run(1.45);
  EXPECT_TRUE(g.Active("Win"));  // still waiting for an interstitial
  g.Run(0.1);
  EXPECT_FALSE(g.Active("Win"));
  EXPECT_TRUE(g.Hidden(g.play));
  EXPECT_EQ(g.play->CurrentLevel, 21);
  EXPECT_EQ(g.sm->LastLevel, 21);
  // The table now holds the 60 cards of level 21 and not the pair laid by the test, so it was
  // built anew while the play screen is hidden.
  EXPECT_EQ(g.play->AllCard.size(), 60u);
  g.Run(1.0);
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_EQ(g.play->Level->text, "21");
}

TEST(WinDialog, NextAfterTheLastLevelOpensTheLevelSelectOnItsPage) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetString("USER_DATA", Progress(999));
  },
         999);
  g.LayOnePair();
  g.WinThePair();
  g.Tap("Next");
  // Covers the 1.5 s wait and the overlay of about a second in one go, 2.5 s in all, with a little
  // to spare.
  g.Run(2.55);
  EXPECT_TRUE(g.Shown(g.select));
  EXPECT_TRUE(g.Hidden(g.play));
  EXPECT_EQ(g.select->currentPageShown(), 67);
  // There is no level 1000, so the number must stay where it was instead of counting on.
  EXPECT_EQ(g.play->CurrentLevel, 999);
}

TEST(WinDialog, RetryBuildsTheSameLevelAgainAndBackGoesToTheLevelSelect) {
  Game g(TipSeen, 7);
  g.LayOnePair();
  g.WinThePair();
  g.Tap("Retry");
  g.Tap("Retry");
  g.Run(1.55);
  EXPECT_TRUE(g.Hidden(g.play));
  // Back to the 40 cards of the level itself: the retry does not reuse the single pair that the
  // test had laid.
  EXPECT_EQ(g.play->AllCard.size(), 40u);
  EXPECT_EQ(g.play->CurrentLevel, 7);
  g.Run(1.0);
  EXPECT_TRUE(g.Shown(g.play));

  g.LayOnePair();
  g.WinThePair();
  g.Tap("WinBack");
  EXPECT_FALSE(g.Active("Win"));
  // Back has no wait for an interstitial, so the overlay's second is enough here, where Next and
  // Retry need 2.55 s.
  g.Run(1.05);
  EXPECT_TRUE(g.Shown(g.select));
}

TEST(Pause, ResumeRunsExactlyOneClockAndRetryRebuildsTheLevel) {
  Game g(TipSeen, 3);
  g.Run(2.0);
  g.Tap("PauseButton");
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  EXPECT_TRUE(g.sm->lastBanner);
  g.Run(3.0);
  // Read while paused, so it is a fixed base for the count that follows.
  const int time = g.play->CurrentTime();
  g.Tap("Resume");
  g.Tap("PauseButton");
  g.Tap("Resume");  // a second resume still leaves one loop
  g.Run(4.0);
  // Two resumes came before these 4 s. Had each left a clock loop running, the time would have
  // grown by 8.
  EXPECT_EQ(g.play->CurrentTime(), time + 4);

  g.Tap("PauseButton");
  g.Tap("PauseRetry");
  EXPECT_TRUE(g.Hidden(g.play));
  // The clock is set back as part of rebuilding, before the overlay has gone.
  EXPECT_EQ(g.play->CurrentTime(), 0);
  g.Run(1.05);
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
}

// ---- Tips ---------------------------------------------------------------------------------------

TEST(Tips, TheFirstLevelStartOpensThePageOnceAndTheCheckBoxFlipsTheSwitch) {
  Game g({}, 1);
  EXPECT_TRUE(g.Active("Tip"));
  // Opening the page by itself uses up the switch: the stored value turns to FALSE at once,
  // without waiting for the page to be closed.
  EXPECT_EQ(g.store.GetString("TIP_DATA"), "FALSE");
  auto* tick = g.Find("TipCheck")->Find("Tick")->GetComponent<engine::Image>();
  EXPECT_EQ(tick->color.a, 1.0f);  // ticked: the page will not open by itself
  const int counted = g.store.GetInt("LEVEL_RATING");
  g.Tap("TipClose");
  EXPECT_FALSE(g.Active("Tip"));
  // Starts the level directly, without passing through the other screens; the frame after it gives
  // the page a chance to appear before the check.
  g.play->InitTable();
  g.eng.Frame(kFrame);
  EXPECT_FALSE(g.Active("Tip"));
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), counted + 1);  // a start without the page counts

  // Unticked: it opens at every level start, unticked.
  g.play->Tip->SetActive(true);
  g.Tap("TipCheck");
  EXPECT_EQ(g.store.GetString("TIP_DATA"), "TRUE");
  EXPECT_EQ(tick->color.a, 0.0f);
  g.Tap("TipClose");
  // Two starts, because a switch that is used up after one opening, as on the very first start,
  // would pass a single round.
  for (int start = 0; start < 2; ++start) {
    g.play->InitTable();
    g.eng.Frame(kFrame);
    EXPECT_TRUE(g.Active("Tip"));
    EXPECT_EQ(tick->color.a, 0.0f);
    g.Tap("TipClose");
  }
  // Ticked again: no more.
  g.play->Tip->SetActive(true);
  g.Tap("TipCheck");
  g.Tap("TipClose");
  EXPECT_EQ(g.store.GetString("TIP_DATA"), "FALSE");
  g.play->InitTable();
  g.eng.Frame(kFrame);
  EXPECT_FALSE(g.Active("Tip"));
}

// Both dialogs show the one stored switch, but with opposite ticks: TRUE means the page opens at
// level starts, which ticks the box in the pause dialog and clears the one on the tip page. A
// change to either box has to keep this reversal.
TEST(Tips, ThePauseDialogFlipsTheSameSwitchAndShowsIt) {
  Game g(TipSeen, 1);
  g.Tap("PauseButton");
  auto* pauseTick = g.Find("PauseTip")->Find("Tick")->GetComponent<engine::Image>();
  EXPECT_EQ(pauseTick->color.a, 0.0f);  // tips do not open at level start
  const int clicks = g.Played("click");
  g.Tap("PauseTip");
  EXPECT_EQ(g.Played("click"), clicks + 1);
  EXPECT_EQ(g.store.GetString("TIP_DATA"), "TRUE");
  EXPECT_EQ(pauseTick->color.a, 1.0f);
  g.Tap("Resume");
  g.play->Tip->SetActive(true);
  EXPECT_EQ(g.Find("TipCheck")->Find("Tick")->GetComponent<engine::Image>()->color.a, 0.0f);
}

TEST(Tips, TextAndPicturePagesStayInsideTheirRangesAndTheClockRuns) {
  Game g({}, 1);
  auto* tip = g.Get<game::flow::screens::TipController>("Tip");
  const auto& tips = g.sm->Tips;
  ASSERT_GE(tips.size(), 3u);
  EXPECT_EQ(tip->TipData->text, tips[0]);
  EXPECT_FALSE(tip->Left->interactable);
  // The first text is already showing, so one tap fewer than there are texts leads to the last
  // one.
  for (std::size_t i = 1; i < tips.size(); ++i) g.Tap("TipNext");
  EXPECT_EQ(tip->currentPage(), static_cast<int>(tips.size()));
  EXPECT_EQ(tip->TipData->text, tips.back());
  EXPECT_FALSE(tip->Right->interactable);
  g.Tap("TipNext");  // does nothing now
  EXPECT_EQ(tip->currentPage(), static_cast<int>(tips.size()));
  for (std::size_t i = 1; i < tips.size(); ++i) g.Tap("TipPrev");
  EXPECT_EQ(tip->currentPage(), 1);
  EXPECT_FALSE(tip->Left->interactable);
  EXPECT_TRUE(tip->Right->interactable);

  // Both rows' arrows take no taps, and look dimmed, at their ends.
  auto dimmed = [](const engine::Button* b) {
    return !b->interactable && b->gameObject()->GetComponent<engine::Image>()->color.a < 0.5f;
  };
  EXPECT_TRUE(dimmed(tip->PictLeft));
  EXPECT_FALSE(dimmed(tip->PictRight));
  g.Tap("PictPrev");
  EXPECT_EQ(tip->picture(), 0);
  // Two taps reach the last of the three pictures and the other two must do nothing. Pictures
  // count from 0, while the text pages count from 1.
  for (int i = 0; i < 4; ++i) g.Tap("PictNext");
  EXPECT_EQ(tip->picture(), 2);
  EXPECT_TRUE(dimmed(tip->PictRight));
  EXPECT_FALSE(dimmed(tip->PictLeft));
  EXPECT_TRUE(dimmed(tip->Left));
  // From the last text page, opening again starts at page 1 with the next page open.
  for (std::size_t i = 1; i < tips.size(); ++i) g.Tap("TipNext");
  ASSERT_TRUE(dimmed(tip->Right));
  // Opening again resets the text row but keeps the chosen picture, which is why picture 2 is
  // still the active one below.
  tip->InitUi();
  EXPECT_FALSE(dimmed(tip->Right));
  EXPECT_TRUE(dimmed(tip->Left));
  int shown = 0;
  // activeSelf adds 1 for each active picture, so a sum of 1 means that no two pictures lie over
  // each other.
  for (std::size_t i = 0; i < tip->pict.size(); ++i) shown += tip->pict[i]->activeSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(tip->pict[2]->activeSelf());

  const int time = g.play->CurrentTime();
  g.Run(2.0);
  EXPECT_EQ(g.play->CurrentTime(), time + 2);
}

// ---- Rate -----------------------------------------------------------------------------------------

TEST(Rate, TheWinDialogAsksAfterTenCountedStepsAndTheAnswersAreStored) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetInt("RATE_DATA", 0);
    // From 8 the level start makes 9, laying the pair 10 and winning 11, so the question is due at
    // this win.
    s.SetInt("LEVEL_RATING", 8);
  },
         1);
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), 9);  // this level start
  g.LayOnePair();                                 // the table's test entry counts one too
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), 10);
  g.WinThePair();
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), 11);
  EXPECT_TRUE(g.Active("Rate"));
  g.Tap("RateLater");
  EXPECT_FALSE(g.Active("Rate"));
  // Later clears the count but leaves RATE_DATA at 0, so the question comes back after enough
  // further steps.
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), 0);
  EXPECT_EQ(g.store.GetInt("RATE_DATA"), 0);
  EXPECT_TRUE(g.opened.empty());

  // Counting goes on from 0, and ten steps on it asks again; rate now ends it for good.
  g.store.SetInt("LEVEL_RATING", 9);
  g.LayOnePair();
  g.WinThePair();
  ASSERT_TRUE(g.Active("Rate"));
  g.Tap("RateNow");
  EXPECT_EQ(g.store.GetInt("RATE_DATA"), 1);
  ASSERT_EQ(g.opened.size(), 1u);
  EXPECT_EQ(g.opened[0], "market://details?id=org.tilematch.game");
  // With RATE_DATA at 1, laying and winning another pair must leave this number as it is.
  const int count = g.store.GetInt("LEVEL_RATING");
  g.LayOnePair();
  g.WinThePair();
  EXPECT_EQ(g.store.GetInt("LEVEL_RATING"), count);
  EXPECT_FALSE(g.Active("Rate"));
}

TEST(Rate, NeverStopsTheCountingForGood) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetInt("RATE_DATA", 0);
    s.SetInt("LEVEL_RATING", 20);
  },
         1);
  g.LayOnePair();
  g.WinThePair();
  g.Tap("RateNever");
  // Never stores the same 1 as a successful rate now; the difference is that no address is opened.
  EXPECT_EQ(g.store.GetInt("RATE_DATA"), 1);
  EXPECT_TRUE(g.opened.empty());
  EXPECT_FALSE(g.Active("Rate"));
}

TEST(Rate, RateNowThatOpensNoPageAsksAgainLater) {
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetInt("RATE_DATA", 0);
    s.SetInt("LEVEL_RATING", 9);
  },
         1);
  // A desktop with neither a software centre nor a browser to start.
  g.eng.services.openUrl = [&g](std::string_view url) {
    g.opened.emplace_back(url);
    return false;
  };
  g.LayOnePair();
  g.WinThePair();
  ASSERT_TRUE(g.Active("Rate"));
  g.Tap("RateNow");
  ASSERT_EQ(g.opened.size(), 1u);
  EXPECT_FALSE(g.Active("Rate"));
  // The answer is stored as final just when the address could be opened; on failure the dialog
  // closes and RATE_DATA stays 0.
  EXPECT_EQ(g.store.GetInt("RATE_DATA"), 0) << "the player saw no page, so the game may ask again";
}

// ---- Pacing ---------------------------------------------------------------------------------------

TEST(Pacing, AnIntervalOfNinetySecondsAfterAnInterstitialClosed) {
  Game g;
  // Nothing has been loaded yet, so none can be shown, even though no interval is running.
  EXPECT_FALSE(g.sm->CanShowIntertitialBanner());
  g.sm->OnLoadIntertitialBannerSuccess();
  EXPECT_TRUE(g.sm->CanShowIntertitialBanner());
  g.sm->OnHideIntertitialBanner();
  // The next one is loaded straight away, so from here time alone holds it back: 89.9 s is too
  // early, 90.1 s is enough.
  g.sm->OnLoadIntertitialBannerSuccess();
  g.Run(89.9);
  EXPECT_FALSE(g.sm->CanShowIntertitialBanner());
  g.Run(0.2);
  EXPECT_TRUE(g.sm->CanShowIntertitialBanner());
  // Closing with the level select asked for opens it from home.
  g.sm->LoadToLevelScene = true;
  g.sm->OnHideIntertitialBanner();
  EXPECT_FALSE(g.sm->LoadToLevelScene);
  EXPECT_TRUE(g.Shown(g.select));
  EXPECT_TRUE(g.Hidden(g.home));
}

TEST(Loading, AnyTargetButHomeAndTheLevelSelectShowsThePlayScreen) {
  Game g(TipSeen, 2);
  // The play screen is hidden first, so that finding it shown afterwards is the work of
  // HideLoading.
  g.play->HidePlayGame();
  // The value 7 is neither home nor the level select, so it must fall through to the play screen
  // instead of leaving no screen showing.
  g.loading->HideLoading(static_cast<game::flow::screens::SwitchScene>(7));
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_TRUE(g.Hidden(g.loading));
}

}  // namespace
}  // namespace screens_test
