// The back key, the dialogs, a full-screen ad and the play clock in the real game scene: what a
// player sees after each press, read from the screens and dialogs on show, the play status and
// the clock.
#include <gtest/gtest.h>

#include <chrono>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "ads_game.hpp"
#include "game/board/score.hpp"
#include "game/board/view/top_object_controller.hpp"

namespace screens_test {
namespace {

using namespace std::chrono_literals;

void Back(Game& g) {
  g.eng.PushBackKey();
  g.eng.Frame(kFrame);
}

/// The clock counts: two seconds later it shows two more.
bool ClockCounts(Game& g) {
  const int before = g.play->CurrentTime();
  g.Run(2.05);
  return g.play->CurrentTime() >= before + 2;
}

TEST(BackAndClock, SettingsClosedByBackOverTheTableResumesAsItsButtonDoes) {
  Game g(TipSeen, 3);
  g.Tap("SettingButton");
  ASSERT_TRUE(g.Active("Setting"));
  ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  Back(g);
  EXPECT_FALSE(g.Active("Setting"));
  EXPECT_FALSE(g.Active("Pause")) << "one press, one action";
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
  EXPECT_TRUE(ClockCounts(g)) << "the clock stood still after Back closed the settings";
}

// The About dialog lies over the settings: it takes the back key and the taps, and closes alone.
TEST(BackAndClock, AboutOverTheSettingsClosesAloneByBackOrItsButton) {
  Game g(TipSeen, 3);
  g.Tap("SettingButton");
  g.Tap("AboutButton");
  ASSERT_TRUE(g.Active("About"));
  const engine::Navigation& nav = g.eng.scene()->navigation();
  ASSERT_NE(nav.Top(), nullptr);
  EXPECT_EQ(nav.Top()->role, "About");
  EXPECT_EQ(g.Find("AboutVersion")->GetComponent<engine::Text>()->text, TM_VERSION);
  for (const char* credit : {"AboutLicence", "AboutMade", "AboutFonts", "AboutPictures"})
    EXPECT_FALSE(g.Find(credit)->GetComponent<engine::Text>()->text.empty()) << credit;
  Back(g);
  EXPECT_FALSE(g.Active("About"));
  EXPECT_TRUE(g.Active("Setting")) << "one press closes the About dialog only";
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  g.Tap("AboutButton");
  g.Tap("AboutClose");
  EXPECT_FALSE(g.Active("About"));
  EXPECT_TRUE(g.Active("Setting"));
  g.Tap("SettingsClose");
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
  EXPECT_TRUE(ClockCounts(g));
}

TEST(BackAndClock, SettingsOverHomeCloseWithoutAQuitQuestionUnderThem) {
  Game g(TipSeen);
  g.Run(4.05);
  g.Tap("SettingButtonHome");
  ASSERT_TRUE(g.Active("Setting"));
  Back(g);
  EXPECT_FALSE(g.Active("Setting"));
  EXPECT_FALSE(g.Active("QuitGame"));
  Back(g);
  EXPECT_TRUE(g.Active("QuitGame")) << "with nothing open, Back on home asks to quit";
}

TEST(BackAndClock, BackDuringPlaysWaitLeavesNoQuitQuestionOnTheHiddenHome) {
  Game g(TipSeen);
  g.Run(4.05);
  g.Tap("PlayButton");
  for (double t : {0.2, 1.4, 1.3}) {  // through both halves of the wait
    g.Run(t);
    Back(g);
  }
  g.Run(0.3);
  ASSERT_TRUE(g.Shown(g.select));
  EXPECT_TRUE(g.Hidden(g.home));
  EXPECT_FALSE(g.Active("QuitGame")) << "a quit question waits on the hidden home";
  g.Tap("LevelBack");
  ASSERT_TRUE(g.Shown(g.home));
  EXPECT_FALSE(g.Active("QuitGame"));

  // Nor does the quit button, tapped while the screen is on its way out.
  g.Tap("PlayButton");
  g.Run(1.0);
  g.Tap("QuitButton");
  g.Run(2.1);
  ASSERT_TRUE(g.Shown(g.select));
  EXPECT_FALSE(g.Active("QuitGame"));
}

TEST(BackAndClock, BackDuringTheOverlayShowsNoScreenBeneathIt) {
  Game g(TipSeen);
  g.ToLevelSelect();
  g.TapAt(g.MiddlePage()[0]->gameObject()->WorldPosition());
  ASSERT_TRUE(g.Hidden(g.select));
  g.Run(0.5);
  Back(g);
  g.Run(0.6);
  EXPECT_TRUE(g.Shown(g.play));
  EXPECT_TRUE(g.Hidden(g.home)) << "home came up under the overlay";
  EXPECT_TRUE(g.Hidden(g.select));
  EXPECT_FALSE(g.Active("QuitGame"));
  Back(g);
  EXPECT_TRUE(g.Active("Pause")) << "Back on the table still pauses";
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
}

TEST(BackAndClock, BackOnTheWinDialogOpensNothingUnderItNorRestartsTheClock) {
  Game g(TipSeen, 1);
  g.LayOnePair();
  g.WinThePair();
  ASSERT_TRUE(g.Active("Win"));
  const int won = g.play->CurrentTime();
  Back(g);
  EXPECT_FALSE(g.Active("Pause")) << "the pause dialog opened under the win";
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  Back(g);
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  g.Run(1.1);
  EXPECT_EQ(g.play->CurrentTime(), won) << "the clock ran on after the win";
  // Back did what the dialog's back button does: to the level select.
  EXPECT_TRUE(g.Shown(g.select));
  EXPECT_TRUE(g.Hidden(g.play));
}

TEST(BackAndClock, TheWinDialogShowsTheTimeOnTheClock) {
  Game g(TipSeen, 1);
  g.LayOnePair();
  g.Run(2.5);  // the win falls in the middle of a tick
  g.WinThePair();
  ASSERT_TRUE(g.Active("Win"));
  g.Run(2.0);
  auto* win = g.Get<game::flow::screens::WinGameController>("Win");
  EXPECT_EQ(win->Time->text, g.play->TopController->ScoreText->text);
  EXPECT_EQ(win->Time->text, game::board::ClockText(g.play->CurrentTime()));
}

class BackAndClockWithAds : public GameWithAds {
 protected:
  /// The game with slot 0's interstitial loaded and drawn over it; `level`: opened on it.
  void Start(std::optional<int> level) {
    AdMobWrapper::AdMobData d;
    d.androidAppId = "app~1";
    d.AndroidInterstitialId = std::vector<AdMobWrapper::OptString>{"int/0"};
    StartGame(5ms, d, level, /*onScreen=*/true);
    ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  }
  bool AdShows() { return sdk->ShowingFullScreenAd().has_value() && game->Active("AdOverlayPanel"); }
  void CloseAd() {
    ASSERT_TRUE(sdk->WaitUntilIdle(10s));
    game->Tap("AdOverlayClose");
    ASSERT_TRUE(sdk->WaitUntilIdle(10s));
    game->eng.Frame(kFrame);
    ASSERT_FALSE(sdk->ShowingFullScreenAd());
  }
};

TEST_F(BackAndClockWithAds, BackOverAnAdOnHomeDoesNothingBeneathIt) {
  Start(std::nullopt);
  game->Run(4.05);
  game->Tap("PlayButton");  // the first interstitial attempt
  ASSERT_TRUE(AdShows());
  for (int press = 0; press < 2; ++press) {
    Back(*game);
    EXPECT_FALSE(game->Active("QuitGame")) << "press " << press;
  }
  CloseAd();
  game->Run(3.1);
  EXPECT_TRUE(game->Shown(game->select));
  EXPECT_FALSE(game->Active("QuitGame"));
}

TEST_F(BackAndClockWithAds, TheNextLevelOpensRunningAtZeroAfterAnAdBackWasPressedOver) {
  Start(1);
  game->LayOnePair();
  game->WinThePair();
  ASSERT_TRUE(game->Active("Win"));
  game->Tap("Next");
  ASSERT_TRUE(AdShows());
  // The player reads the ad for a while and presses Back at it.
  game->Run(5);
  Back(*game);
  game->Run(5);
  EXPECT_FALSE(game->Active("Pause"));
  EXPECT_EQ(game->play->CurrentTime(), 0) << "the clock ran under the ad";
  CloseAd();
  game->Run(1.1);  // the overlay to level 2
  ASSERT_TRUE(game->Shown(game->play));
  EXPECT_EQ(game->play->CurrentLevel, 2);
  EXPECT_EQ(game->play->CurrentStatus(), GameStatus::Normal) << "level 2 opened paused";
  EXPECT_FALSE(game->Active("Pause"));
  EXPECT_LE(game->play->CurrentTime(), 2);
  EXPECT_TRUE(ClockCounts(*game));
}

TEST_F(BackAndClockWithAds, TheClockAndScoreStandStillUnderAnAdDuringPlay) {
  Start(3);
  game->Run(2.5);
  const int time = game->play->CurrentTime(), score = game->play->CurrentPoint();
  AdMobWrapper::AdMobInterstitial::ShowById(0);
  game->eng.Frame(kFrame);
  ASSERT_TRUE(AdShows());
  game->Run(6);
  EXPECT_EQ(game->play->CurrentTime(), time);
  EXPECT_EQ(game->play->CurrentPoint(), score);
  CloseAd();
  // The tick under way when the ad came goes on from where it stood: half a second left.
  game->Run(0.3);
  EXPECT_EQ(game->play->CurrentTime(), time);
  EXPECT_EQ(game->play->CurrentPoint(), score);
  game->Run(0.3);
  EXPECT_EQ(game->play->CurrentTime(), time + 1);
  EXPECT_LT(game->play->CurrentPoint(), score);
}

}  // namespace
}  // namespace screens_test
