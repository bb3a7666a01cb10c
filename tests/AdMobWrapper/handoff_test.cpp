// The main thread plays on while the SDK's thread delivers: ads load, show and close themselves
// (headless), rewards arrive and new ads are made on the SDK's thread, while the game runs frames,
// asks for shows and adds and removes listeners, with no waiting in between. Under
// ThreadSanitizer this is the test that shows the hand-offs are sound.
#include <gtest/gtest.h>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdsFixture.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;

class Handoff : public AdsTest {};

TEST_F(Handoff, FramesAndListenerChangesRunWhileTheSdkDeliversOnItsOwnThread) {
  auto options = FastSdk();
  options.loadDelay = 1ms;
  options.headless = true;
  options.headlessShowTime = 2ms;
  ASSERT_TRUE(Start(TwoSlotSettings(), options));

  engine::Scene scene("test");
  scene.root()->AddChild("Ads")->AddComponent<AdMobRewardVideo>();
  scene.Begin();

  const auto main = std::this_thread::get_id();
  std::atomic<int> interstitialEvents{0};
  int rewards = 0, offMain = 0;
  AdMobRewardVideo::onAdRewarded().Add([&](const std::string& type, double amount) {
    ++rewards;
    offMain += std::this_thread::get_id() != main;
    EXPECT_EQ(type, "coins");
    EXPECT_EQ(amount, 10);
  });
  AdMobRewardVideo::onAdClosed().Add([&] { offMain += std::this_thread::get_id() != main; });

  AdMobInterstitial::onAdLoaded().Add([&] { ++interstitialEvents; });

  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (int frame = 0; rewards < 5 && std::chrono::steady_clock::now() < deadline; ++frame) {
    AdMobRewardVideo::ShowRewardVideo();
    AdMobInterstitial::ShowById(frame % 2);
    // Listeners come and go while the SDK's thread may be raising the same events.
    const auto passing = AdMobInterstitial::onAdLoaded().Add([] {});
    const auto lingering = AdMobInterstitial::onAdFailedToLoad().Add([] {});
    scene.Update(1.0f / 60);
    std::this_thread::sleep_for(1ms);
    AdMobInterstitial::onAdLoaded().Remove(passing);
    if (frame % 3 == 0) AdMobInterstitial::onAdFailedToLoad().Remove(lingering);
  }
  EXPECT_GE(rewards, 5);
  EXPECT_EQ(offMain, 0);

  // Once the SDK has gone quiet, one frame takes whatever is pending and leaves nothing behind.
  AdMobInterstitial::onAdLoaded().Clear();
  AdMobInterstitial::onAdFailedToLoad().Clear();
  for (int i = 0; i < 10000 && sdk_->ShowingFullScreenAd(); ++i) std::this_thread::sleep_for(1ms);
  Settle();
  scene.Update(1.0f / 60);
  for (auto* flag : {&AdMobRewardVideo::Rewarded(), &AdMobRewardVideo::Closed(), &AdMobRewardVideo::Loaded(),
                     &AdMobRewardVideo::Opening(), &AdMobRewardVideo::FailedToShow()})
    EXPECT_FALSE(flag->load());
  EXPECT_GT(interstitialEvents.load(), 0);
  EXPECT_EQ(CountContaining("HandleRewardedAdRewarded event received for 10 coins"),
            CountContaining("HandleRewardedAdClosed event received"));
}

}  // namespace
