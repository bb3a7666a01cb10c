// Rewarded video over the simulated SDK's real thread: the SDK's handlers only set flags, and
// the component's frame update raises the events on the main thread, in their fixed order.
#include <gtest/gtest.h>

#include <sstream>

#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdsFixture.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;

class RewardedVideo : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    scene_.root()->AddChild("Ads")->AddComponent<AdMobRewardVideo>();
    scene_.Begin();
  }
  void Listen() {
    AdMobRewardVideo::onAdRewarded().Add([this](const std::string& type, double amount) {
      std::ostringstream s;
      s << "rewarded " << amount << " " << type;
      heard_.Add(s.str());
    });
    AdMobRewardVideo::onAdClosed().Add(heard_.Listener("closed"));
    AdMobRewardVideo::onAdLoaded().Add(heard_.Listener("loaded"));
    AdMobRewardVideo::onAdFailedToLoad().Add(heard_.Listener("failed to load"));
    AdMobRewardVideo::onAdOpening().Add(heard_.Listener("opening"));
    AdMobRewardVideo::onAdFailedToShow().Add(heard_.Listener("failed to show"));
  }
  void Frame() { scene_.Update(1.0f / 60); }
  /// Shows the loaded ad and lets the player watch it to the end and close it.
  void WatchToTheEnd() {
    ASSERT_TRUE(AdMobRewardVideo::IsVideoLoaded());
    AdMobRewardVideo::ShowRewardVideo();
    ASSERT_TRUE(sdk_->ShowingFullScreenAd());
    ASSERT_TRUE(sdk_->CloseFullScreenAd(true));
    Settle();  // reward, close, and the next ad's load all reported
  }
  void ExpectAllOnThisThread() {
    for (auto id : heard_.Threads()) EXPECT_EQ(id, std::this_thread::get_id());
  }

  engine::Scene scene_{"test"};
  Heard heard_;
};

TEST_F(RewardedVideo, RewardAndCloseBetweenTwoFramesAreRaisedRewardFirstOnTheMainThread) {
  Listen();
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  Frame();
  EXPECT_EQ(heard_.Seen(), std::vector<std::string>{"loaded"});
  heard_.Clear();

  WatchToTheEnd();
  // Between frames nothing reaches listeners: the SDK only left flags.
  EXPECT_TRUE(heard_.Seen().empty());
  EXPECT_TRUE(AdMobRewardVideo::Rewarded().load());
  EXPECT_TRUE(AdMobRewardVideo::Closed().load());

  Frame();
  EXPECT_EQ(heard_.Seen(), (std::vector<std::string>{"loaded", "rewarded 10 coins", "closed", "opening"}));
  ExpectAllOnThisThread();
  for (auto* flag : {&AdMobRewardVideo::Rewarded(), &AdMobRewardVideo::Closed(), &AdMobRewardVideo::Loaded(),
                     &AdMobRewardVideo::Opening()})
    EXPECT_FALSE(flag->load());
  EXPECT_EQ(Count("HandleRewardedAdRewarded event received for 10 coins"), 1);
  EXPECT_EQ(Count("HandleRewardedAdClosed event received"), 1);
  EXPECT_EQ(Count("Precache Reward Video"), 2);  // start-up, and again after the close

  Frame();  // nothing new was reported
  EXPECT_EQ(heard_.Seen().size(), 4u);
}

TEST_F(RewardedVideo, EveryPendingKindIsRaisedOnceInTheFixedOrder) {
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  Frame();  // the start-up load
  Listen();
  // All six left by the SDK between two frames (set here by hand, in reverse of their order).
  for (auto* flag : {&AdMobRewardVideo::FailedToShow(), &AdMobRewardVideo::Opening(), &AdMobRewardVideo::Closed(),
                     &AdMobRewardVideo::Rewarded(), &AdMobRewardVideo::Loaded(), &AdMobRewardVideo::FailedToLoad()})
    flag->store(true);
  Frame();
  EXPECT_EQ(heard_.Seen(), (std::vector<std::string>{"failed to load", "loaded", "rewarded 0 ", "closed", "opening",
                                                     "failed to show"}));
  Frame();
  EXPECT_EQ(heard_.Seen().size(), 6u);

  // With no component in the scene nobody takes them: the flags wait, and nothing is raised.
  heard_.Clear();
  scene_.Destroy(scene_.root()->Find("Ads"));
  AdMobRewardVideo::Closed().store(true);
  Frame();
  EXPECT_TRUE(heard_.Seen().empty());
  EXPECT_TRUE(AdMobRewardVideo::Closed().load());
}

TEST_F(RewardedVideo, TwoRewardsBetweenFramesGiveOneEventWithTheLatestValues) {
  Listen();
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  WatchToTheEnd();
  sdk_->SetReward({"gems", 2.5});
  WatchToTheEnd();
  Frame();
  const auto seen = heard_.Seen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "rewarded 2.5 gems"), 1);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.rfind("rewarded", 0) == 0; }), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "closed"), 1);
  EXPECT_EQ(AdMobRewardVideo::rewardType(), "gems");
  EXPECT_EQ(AdMobRewardVideo::rewardAmount(), 2.5);
  EXPECT_EQ(Count("HandleRewardedAdRewarded event received for 10 coins"), 1);
  EXPECT_EQ(Count("HandleRewardedAdRewarded event received for 2.5 gems"), 1);
}

TEST_F(RewardedVideo, RewardAmountsAreLoggedInGeneralFormatOfAtMostFifteenDigits) {
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  struct Case {
    double amount;
    const char* logged;
  };
  // 0.1 + 0.2 is 0.30000000000000004 in full; fifteen digits make it 0.3 again.
  for (const Case& c : std::vector<Case>{{10, "10"}, {2.5, "2.5"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"},
                                         {100000, "100000"}, {0.25, "0.25"},
                                         // exponents from 15 digits up and below 1E-04, capital E, two digits at least
                                         {1e14, "100000000000000"}, {1e15, "1E+15"}, {1.234567890123456789e17, "1.23456789012346E+17"},
                                         {0.0001, "0.0001"}, {1e-5, "1E-05"}, {-2.5e-7, "-2.5E-07"}, {1e300, "1E+300"}}) {
    SCOPED_TRACE(c.logged);
    sdk_->SetReward({"coins", c.amount});
    WatchToTheEnd();
    EXPECT_EQ(Count(std::string("HandleRewardedAdRewarded event received for ") + c.logged + " coins"), 1);
  }
}

TEST_F(RewardedVideo, AfterACloseTheNextAdIsNotReadyUntilItHasLoaded) {
  auto slow = FastSdk();
  slow.loadDelay = 300ms;
  ASSERT_TRUE(Start(TwoSlotSettings(), slow));
  AdMobRewardVideo::ShowRewardVideo();  // not loaded yet: nothing
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  Settle();

  const auto first = AdMobRewardVideo::rewardedAd();
  AdMobRewardVideo::ShowRewardVideo();
  ASSERT_TRUE(sdk_->CloseFullScreenAd(true));
  // Wait (bounded) for the close handler to put the next ad in place, then look at once.
  for (int i = 0; i < 10000 && AdMobRewardVideo::rewardedAd() == first; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_NE(AdMobRewardVideo::rewardedAd(), first);
  EXPECT_FALSE(AdMobRewardVideo::IsVideoLoaded());
  Settle();
  EXPECT_TRUE(AdMobRewardVideo::IsVideoLoaded());
}

TEST_F(RewardedVideo, LoadAndShowFailuresAreLoggedAndPassedOnWithoutRetry) {
  Listen();
  auto failing = FastSdk();
  failing.failRewardedLoads = true;
  ASSERT_TRUE(Start(TwoSlotSettings(), failing));
  Settle();
  Frame();
  EXPECT_EQ(heard_.Seen(), std::vector<std::string>{"failed to load"});
  EXPECT_EQ(Count("HandleRewardedAdFailedToLoad event received with message: Forced failure"), 1);
  AdMobRewardVideo::ShowRewardVideo();
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(Count("Precache Reward Video"), 1);  // no retry

  NewRun();
  heard_.Clear();
  Listen();
  ASSERT_TRUE(Start(TwoSlotSettings(), FastSdk(), [](sdk::SimulatedAdsSdk& s) { s.FailNextShows(1, "busy"); }));
  Settle();
  AdMobRewardVideo::ShowRewardVideo();
  Settle();
  Frame();
  EXPECT_EQ(heard_.Seen(), (std::vector<std::string>{"loaded", "failed to show"}));
  EXPECT_EQ(Count("HandleRewardedAdFailedToShow event received with message: busy"), 1);
  ExpectAllOnThisThread();
}

}  // namespace
