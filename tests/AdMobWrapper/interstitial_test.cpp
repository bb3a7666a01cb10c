// Interstitials over the simulated SDK's real thread: slots, ShowById, the end of showing after a
// failed load, the frequency policies with their counter, and the configuration faults.
#include <gtest/gtest.h>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdsFixture.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;

class Interstitials : public AdsTest {
 protected:
  /// An object with an interstitial component, switched off until `Activate`.
  AdMobInterstitial* AddComponent(ShowFrequency frequency, int interval, int slot = 0) {
    engine::GameObject* o = scene_.root()->AddChild("Screen" + std::to_string(scene_.root()->children().size()));
    o->SetActive(false);
    auto* c = o->AddComponent<AdMobInterstitial>();
    c->frequency = frequency;
    c->interval = interval;
    c->interstitialNumber = static_cast<AdMobInterstitialEnum>(slot);
    scene_.Begin();
    return c;
  }
  /// Switches the component's object on and off again; true when that put an ad on screen. A
  /// shown ad is closed and its replacement left to load, so the next attempt finds one ready.
  bool Activate(AdMobInterstitial* c) {
    c->gameObject()->SetActive(true);
    c->gameObject()->SetActive(false);
    const bool shown = sdk_->ShowingFullScreenAd().has_value();
    if (shown) {
      EXPECT_TRUE(sdk_->CloseFullScreenAd());
    }
    Settle();
    return shown;
  }
  int InterstitialLoads() {
    int n = 0;
    for (const auto& l : sdk_->Loads()) n += l.adUnitId.rfind("int/", 0) == 0;
    return n;
  }

  engine::Scene scene_{"test"};
};

TEST_F(Interstitials, EveryConfiguredSlotIsPreloadedWithItsOwnUnitAndAFreshRequest) {
  Heard heard;
  AdMobInterstitial::onAdLoaded().Add(heard.Listener("loaded"));
  ASSERT_TRUE(Start(TwoSlotSettings()));
  ASSERT_EQ(AdMobInterstitial::InterstitialAds().size(), 2u);
  EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 0}));
  std::vector<std::string> units;
  for (const auto& l : sdk_->Loads()) {
    if (l.adUnitId.rfind("int/", 0) != 0) continue;
    units.push_back(l.adUnitId);
    EXPECT_EQ(l.request, AdMobWrapperClass::CreateAdRequest());
  }
  EXPECT_EQ(units, (std::vector<std::string>{"int/0", "int/1"}));

  Settle();
  EXPECT_TRUE(AdMobInterstitial::InterstitialAds().at(0)->IsLoaded());
  EXPECT_TRUE(AdMobInterstitial::InterstitialAds().at(1)->IsLoaded());
  EXPECT_EQ(heard.Seen(), (std::vector<std::string>{"loaded", "loaded"}));
  // Interstitial events reach listeners where the SDK raises them, not on the game's thread.
  for (auto id : heard.Threads()) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(Count("[Eng] Interstitial Ad is loaded"), 2);
  EXPECT_EQ(Count("[ENG][SubscribeToEvent buy ID] AdMobData is enabled"), 2);
}

TEST_F(Interstitials, ShowByIdWaitsForTheLoadThenShowsAndStartsAFreshAd) {
  auto slow = FastSdk();
  slow.loadDelay = 500ms;
  ASSERT_TRUE(Start(TwoSlotSettings(), slow));
  ASSERT_FALSE(AdMobInterstitial::InterstitialAds().at(0)->IsLoaded());
  AdMobInterstitial::ShowById(0);  // still loading: nothing, and nothing is counted
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(InterstitialLoads(), 2);
  EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 0}));

  Settle();
  const auto first = AdMobInterstitial::InterstitialAds().at(0);
  AdMobInterstitial::ShowById(0);
  ASSERT_TRUE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(sdk_->ShowingFullScreenAd()->adUnitId, "int/0");
  // The shown ad was released at once and slot 0 holds a new one, loading.
  const auto second = AdMobInterstitial::InterstitialAds().at(0);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->IsLoaded());
  EXPECT_FALSE(second->IsLoaded());
  EXPECT_EQ(InterstitialLoads(), 3);
  EXPECT_EQ(Count("[ENG][UnsubscribeToEvent buy ID] AdMobData is enabled"), 1);

  AdMobInterstitial::ShowById(0);  // right after: the new ad is not ready, nothing happens
  EXPECT_EQ(InterstitialLoads(), 3);
  EXPECT_EQ(AdMobInterstitial::InterstitialAds().at(0), second);
  EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 0}));

  ASSERT_TRUE(sdk_->CloseFullScreenAd());
  Settle();
  EXPECT_TRUE(second->IsLoaded());
}

TEST_F(Interstitials, AFailedLoadReleasesEverySlotForTheRestOfTheRun) {
  Heard heard;
  AdMobInterstitial::onAdFailedToLoad().Add(heard.Listener("failed"));
  AdMobInterstitial::onAdLoaded().Add(heard.Listener("loaded"));
  ASSERT_TRUE(Start(TwoSlotSettings(), FastSdk(), [](sdk::SimulatedAdsSdk& s) { s.FailNextLoads(1); }));
  Settle();
  // Slot 0 failed; slot 1 would have loaded, but it was released first and reports nothing.
  EXPECT_EQ(heard.Seen(), std::vector<std::string>{"failed"});
  EXPECT_NE(heard.Threads().at(0), std::this_thread::get_id());
  EXPECT_FALSE(AdMobInterstitial::InterstitialAds().at(0));
  EXPECT_FALSE(AdMobInterstitial::InterstitialAds().at(1));
  EXPECT_EQ(Count("[Eng] Interstitial Ad is failed to load"), 1);
  EXPECT_EQ(Count("[ENG][UnsubscribeToEvents] AdMobData is enabled"), 1);

  AdMobInterstitial::ShowById(1);
  AdMobInterstitial::ShowById(0);
  AdMobInterstitial* always = AddComponent(ShowFrequency::Always, 1, 1);
  EXPECT_FALSE(Activate(always));
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(InterstitialLoads(), 2);  // nothing ever asks for a new one
  EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 1}));
}

TEST_F(Interstitials, FrequencyPoliciesDecideWhichActivationsShowAndAllCount) {
  struct Case {
    const char* name;
    ShowFrequency frequency;
    int interval;
    int activations;
    std::vector<int> shownOn;  // 1-based activations that put an ad on screen
  };
  for (const Case& c : std::vector<Case>{
           {"single time", ShowFrequency::SingleTime, 1, 3, {1}},
           {"every 2nd", ShowFrequency::SpecifiedIntervals, 2, 5, {1, 3, 5}},
           {"every 3rd", ShowFrequency::SpecifiedIntervals, 3, 7, {1, 4, 7}},
           {"always", ShowFrequency::Always, 1, 3, {1, 2, 3}},
       }) {
    SCOPED_TRACE(c.name);
    NewRun();
    ASSERT_TRUE(Start(TwoSlotSettings()));
    Settle();
    AdMobInterstitial* component = AddComponent(c.frequency, c.interval);
    std::vector<int> shownOn;
    for (int i = 1; i <= c.activations; ++i)
      if (Activate(component)) shownOn.push_back(i);
    EXPECT_EQ(shownOn, c.shownOn);
    // SingleTime counts only its one attempt; the others count every activation.
    const int attempts = c.frequency == ShowFrequency::SingleTime ? 1 : c.activations;
    EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{attempts, 0}));
  }
}

TEST_F(Interstitials, AlwaysWithNoAdCountsEveryAttemptAndShowsNothing) {
  auto failing = FastSdk();
  failing.failInterstitialLoads = true;
  ASSERT_TRUE(Start(TwoSlotSettings(), failing));
  Settle();
  AdMobInterstitial* component = AddComponent(ShowFrequency::Always, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(Activate(component));
    EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter()[0], i);
  }
}

TEST_F(Interstitials, SlotsOutsideTheSettingsAndIntervalsBelowOneAreRefusedWithOneLine) {
  ASSERT_TRUE(Start(TwoSlotSettings()));
  Settle();
  ClearLog();
  for (int id : {2, -1, 1000}) {
    SCOPED_TRACE(id);
    AdMobInterstitial::ShowById(id);
    EXPECT_FALSE(sdk_->ShowingFullScreenAd());
    EXPECT_EQ(CountContaining("no interstitial slot " + std::to_string(id)), 1);
  }

  AdMobInterstitial* outside = AddComponent(ShowFrequency::Always, 1, 5);
  EXPECT_FALSE(Activate(outside));
  EXPECT_EQ(CountContaining("no interstitial slot 5"), 1);
  EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 0}));

  for (int interval : {0, -3}) {
    SCOPED_TRACE(interval);
    ClearLog();
    AdMobInterstitial* bad = AddComponent(ShowFrequency::SpecifiedIntervals, interval);
    EXPECT_FALSE(Activate(bad));
    EXPECT_FALSE(Activate(bad));
    EXPECT_EQ(CountContaining("not a valid show interval"), 2);  // one line per attempt
    EXPECT_EQ(AdMobInterstitial::InterstitialShowCounter(), (std::vector<int>{0, 0}));
  }
  // The slots themselves are untouched and still show.
  AdMobInterstitial::ShowById(1);
  EXPECT_TRUE(sdk_->ShowingFullScreenAd());
  sdk_->CloseFullScreenAd();
}

}  // namespace
