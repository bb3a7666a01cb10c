// Two engines side by side in one process, each with its own simulated SDK and its thread live:
// one run's interstitials load, the other's fail. Each run keeps its own slots, flags, listeners
// and log switch; what one SDK reports never reaches the other run, and one run's end leaves the
// other playing.
#include <gtest/gtest.h>

#include <thread>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdsFixture.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;

// A run of the game's ads: the wrapper configured from `settings` over its own SDK, and a scene
// with the settings load and the rewarded video's frame hand-off.
struct AdsRun {
  AdsRun(const AdMobData& settings, sdk::SimulatedAdsSdkOptions options)
      : sdk(std::make_shared<sdk::SimulatedAdsSdk>(options)) {
    const auto bytes = Serializer::SerializeData(settings);
    ConfigureAds(eng->services, [bytes](std::string_view) { return std::optional(bytes); }, sdk);
    eng->RegisterScene("game", [](engine::Scene& scene) { AddAdsObjects(scene); });
  }
  AdsState& ads() { return AdsOf(eng->services); }
  // Listens to the interstitials' loads and failures and the rewarded video's load and close.
  void Listen() {
    auto& i = ads().interstitial;
    i.onAdLoaded.Add(heard.Listener("interstitial loaded"));
    i.onAdFailedToLoad.Add(heard.Listener("interstitial failed"));
    ads().reward.onAdLoaded.Add(heard.Listener("reward loaded"));
    ads().reward.onAdClosed.Add(heard.Listener("reward closed"));
  }
  int HeardCount(std::string_view what) {
    const auto seen = heard.Seen();
    return static_cast<int>(std::count(seen.begin(), seen.end(), what));
  }

  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  std::shared_ptr<sdk::SimulatedAdsSdk> sdk;
  Heard heard;
};

class TwoRuns : public AdsTest {};

TEST_F(TwoRuns, EachEngineKeepsItsOwnAdsAndHearsOnlyItsOwnSdk) {
  // Run A plays with the log on; run B's interstitials fail to load, with its log off.
  AdsRun a(TwoSlotSettings(), FastSdk());
  AdMobData quiet = TwoSlotSettings();
  quiet.debugMode = false;
  auto failing = FastSdk();
  failing.failInterstitialLoads = true;
  AdsRun b(quiet, failing);
  a.Listen();
  b.Listen();
  a.eng->LoadScene(0);
  b.eng->LoadScene(0);
  ASSERT_TRUE(a.ads().wrapper.DataLoaded);
  ASSERT_TRUE(b.ads().wrapper.DataLoaded);
  ASSERT_TRUE(a.sdk->WaitUntilIdle(10s));
  ASSERT_TRUE(b.sdk->WaitUntilIdle(10s));

  // B's failure released B's slots only; A's both loaded. Each heard its own SDK, on that SDK's
  // thread, where no engine is in use.
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    const auto ad = a.ads().interstitial.InterstitialAds.at(slot);
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_FALSE(b.ads().interstitial.InterstitialAds.at(slot));
  }
  EXPECT_EQ(a.HeardCount("interstitial loaded"), 2);
  EXPECT_EQ(a.HeardCount("interstitial failed"), 0);
  EXPECT_EQ(b.HeardCount("interstitial loaded"), 0);
  EXPECT_EQ(b.HeardCount("interstitial failed"), 1);  // the first failure released the other slot
  for (auto id : a.heard.Threads()) EXPECT_NE(id, std::this_thread::get_id());
  // Only A's handlers wrote to the log: B's switch is its own.
  EXPECT_TRUE(a.ads().debugger.debugging);
  EXPECT_FALSE(b.ads().debugger.debugging);
  EXPECT_EQ(Count("[Eng] Interstitial Ad is loaded"), 2);
  EXPECT_EQ(Count("[Eng] Interstitial Ad is failed to load"), 0);

  // Both rewarded videos loaded; each run's frame takes only its own flag.
  EXPECT_TRUE(a.ads().reward.Loaded);
  EXPECT_TRUE(b.ads().reward.Loaded);
  a.eng->Frame(1.0 / 60);
  EXPECT_EQ(a.HeardCount("reward loaded"), 1);
  EXPECT_EQ(b.HeardCount("reward loaded"), 0);
  EXPECT_TRUE(b.ads().reward.Loaded);
  b.eng->Frame(1.0 / 60);
  EXPECT_EQ(b.HeardCount("reward loaded"), 1);
  EXPECT_EQ(a.HeardCount("reward loaded"), 1);

  // The named static side acts on the engine in use: B's run has nothing to show, A's has.
  {
    engine::Engine::InUseScope use(*b.eng);
    AdMobInterstitial::ShowById(0);
  }
  EXPECT_FALSE(a.sdk->ShowingFullScreenAd());
  EXPECT_FALSE(b.sdk->ShowingFullScreenAd());
  {
    engine::Engine::InUseScope use(*a.eng);
    AdMobInterstitial::ShowById(0);
  }
  ASSERT_TRUE(a.sdk->ShowingFullScreenAd());
  EXPECT_EQ(a.sdk->ShowingFullScreenAd()->adUnitId, "int/0");
  EXPECT_FALSE(b.sdk->ShowingFullScreenAd());

  // B's run ends while A's ad is on screen. A's SDK plays on: its next ads load and its
  // rewarded video is watched, all of it reaching A's run alone.
  b.eng.reset();
  ASSERT_TRUE(a.sdk->CloseFullScreenAd());
  ASSERT_TRUE(a.sdk->WaitUntilIdle(10s));
  EXPECT_EQ(a.HeardCount("interstitial loaded"), 3);  // the shown ad's replacement
  EXPECT_TRUE(a.ads().interstitial.InterstitialAds.at(0)->IsLoaded());
  AdMobRewardVideo::ShowRewardVideo(a.ads());
  ASSERT_TRUE(a.sdk->CloseFullScreenAd(true));
  ASSERT_TRUE(a.sdk->WaitUntilIdle(10s));
  a.eng->Frame(1.0 / 60);
  EXPECT_EQ(a.HeardCount("reward closed"), 1);
  EXPECT_EQ(Count("HandleRewardedAdClosed event received"), 1);
  EXPECT_EQ(b.HeardCount("interstitial loaded") + b.HeardCount("reward closed"), 0);
}

}  // namespace
