// The screens' interstitial attempts with the ads wrapper over the simulated SDK (its own
// thread, real time): the home screen's play button tries twice, 1.5 s apart, and the second
// try shows an ad only when a new one has loaded by then. The level select carries a banner.
#include <gtest/gtest.h>

#include <chrono>

#include "ads_game.hpp"

namespace screens_test {
namespace {

using namespace std::chrono_literals;

class WithAds : public GameWithAds {
 protected:
  void Start(std::chrono::milliseconds loadDelay) {
    AdMobWrapper::AdMobData d;
    d.androidAppId = "app~1";
    d.AndroidInterstitialId = std::vector<AdMobWrapper::OptString>{"int/0"};
    d.AndroidBannersId = std::vector<AdMobWrapper::OptString>{"ban/0"};
    d.AndroidRewardVideoId = std::vector<AdMobWrapper::OptString>{"rew/0"};
    StartGame(loadDelay, d, std::nullopt);
    ASSERT_TRUE(sdk->WaitUntilIdle(10s));  // the first interstitial has loaded
    game->Run(4.05);
    ASSERT_TRUE(game->Shown(game->home));
  }
  bool AdShowing() const { return sdk->ShowingFullScreenAd().has_value(); }
};

TEST_F(WithAds, TheSecondTryFindsNoAdWhenNoNewOneHasLoaded) {
  Start(3000ms);  // the replacement takes far longer than the 1.5 s of game time below
  Game& g = *game;
  g.Tap("PlayButton");
  EXPECT_TRUE(AdShowing());
  ASSERT_TRUE(sdk->CloseFullScreenAd());
  g.Run(1.6);
  EXPECT_FALSE(AdShowing());
  g.Run(1.45);
  EXPECT_TRUE(g.Shown(g.select));
}

TEST_F(WithAds, TheSecondTryShowsTheNewAdOnceItHasLoaded) {
  Start(5ms);
  Game& g = *game;
  g.Tap("PlayButton");
  EXPECT_TRUE(AdShowing());
  ASSERT_TRUE(sdk->CloseFullScreenAd());
  g.Run(1.0);
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));  // the replacement is in
  EXPECT_FALSE(AdShowing());
  g.Run(0.55);
  EXPECT_TRUE(AdShowing());
  ASSERT_TRUE(sdk->CloseFullScreenAd());
  g.Run(1.5);
  EXPECT_TRUE(g.Shown(g.select));

  // The level select carries its banner at the bottom while it shows, and only then.
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  g.Run(0.1);
  const auto banners = sdk->Banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].position, AdMobWrapper::sdk::AdPosition::Bottom);
  EXPECT_TRUE(banners[0].visible);
  g.Tap("LevelBack");
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  for (const auto& b : sdk->Banners()) EXPECT_FALSE(b.visible);
}

}  // namespace
}  // namespace screens_test
