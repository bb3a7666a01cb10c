// The win dialog's "next" and "retry" each try the interstitial of slot 0 as they leave, with
// the ads wrapper over the simulated SDK (its own thread, real time); without a loaded ad they
// leave all the same.
#include <gtest/gtest.h>

#include <chrono>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "ads_game.hpp"

namespace screens_test {
namespace {

using namespace std::chrono_literals;
using AdMobWrapper::AdMobInterstitial;

class WinWithAds : public GameWithAds {
 protected:
  /// Level 1 won, its dialog open, with slot 0 loaded (or still loading after a slow start).
  void WinLevelOne(std::chrono::milliseconds loadDelay) {
    AdMobWrapper::AdMobData d;
    d.androidAppId = "app~1";
    d.AndroidInterstitialId = std::vector<AdMobWrapper::OptString>{"int/0"};
    StartGame(loadDelay, d, 1);
    if (loadDelay < 1s) {
      ASSERT_TRUE(sdk->WaitUntilIdle(10s));
    }
    game->LayOnePair();
    game->WinThePair();
    ASSERT_TRUE(game->Active("Win"));
  }
  int InterstitialLoads() const {
    int n = 0;
    for (const auto& l : sdk->Loads()) n += l.adUnitId == "int/0";
    return n;
  }
};

TEST_F(WinWithAds, NextAndRetryShowTheLoadedAdAndLeaveForTheirTable) {
  struct Case {
    const char* button;
    int levelAfter;
  };
  for (const Case& c : {Case{"Next", 2}, Case{"Retry", 1}}) {
    SCOPED_TRACE(c.button);
    WinLevelOne(5ms);
    const auto loaded = AdMobInterstitial::InterstitialAds().at(0);
    game->Tap(c.button);
    ASSERT_TRUE(sdk->ShowingFullScreenAd()) << "no interstitial on leaving the win dialog";
    EXPECT_EQ(sdk->ShowingFullScreenAd()->adUnitId, "int/0");
    EXPECT_NE(AdMobInterstitial::InterstitialAds().at(0), loaded) << "the shown ad was not replaced";
    EXPECT_EQ(InterstitialLoads(), 2);
    ASSERT_TRUE(sdk->CloseFullScreenAd());
    game->Run(2.6);  // the dialog's wait, then the overlay
    EXPECT_FALSE(game->Active("Win"));
    EXPECT_TRUE(game->Shown(game->play));
    EXPECT_EQ(game->play->CurrentLevel, c.levelAfter);
    TearDown();
  }
}

TEST_F(WinWithAds, WithNoAdReadyNextShowsNothingAndStillGoesOn) {
  WinLevelOne(2000ms);  // the first load is far from done
  game->Tap("Next");
  EXPECT_FALSE(sdk->ShowingFullScreenAd());
  EXPECT_EQ(InterstitialLoads(), 1) << "a try without a loaded ad asked for another";
  game->Run(2.6);
  EXPECT_TRUE(game->Shown(game->play));
  EXPECT_EQ(game->play->CurrentLevel, 2);
}

}  // namespace
}  // namespace screens_test
