// Wiring the wrapper into a run: the command-line options of the simulated SDK, test mode,
// ads switched off, settings that never loaded, and the packaged file read through the engine.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "AdMobWrapper/admob_banner.hpp"
#include "AdMobWrapper/admob_fake_ids.hpp"
#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_preload.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdsFixture.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;
namespace fs = std::filesystem;

class Setup : public AdsTest {};

// Table test: each row is parsed on its own, its check inspects the resulting settings, and the
// number of log lines tells an accepted option (0) from a refused one (1).
TEST_F(Setup, SimulatedSdkOptionsAreReadAndBadValuesKeepTheirDefaults) {
  struct Case {
    std::vector<std::string> opts;
    bool headless;
    std::function<void(const SimulatedAdsSettings&)> check;
    int logLines;
  };
  // Fill rate and load delay are compared with a default-constructed options object, so the
  // expectations follow the SDK when its defaults change. The headless show time is held to a
  // literal 1000ms instead.
  const sdk::SimulatedAdsSdkOptions d;  // the SDK's own defaults
  auto defaults = [&](const SimulatedAdsSettings& s) {
    EXPECT_EQ(s.sdk.fillRate, d.fillRate);
    EXPECT_EQ(s.sdk.loadDelay, d.loadDelay);
    EXPECT_EQ(s.sdk.headlessShowTime, 1000ms);
    // The three failure switches are joined with "or", so this passes when none of them is set.
    EXPECT_FALSE(s.sdk.failBannerLoads || s.sdk.failInterstitialLoads || s.sdk.failRewardedLoads);
    EXPECT_FALSE(s.testMode);
  };
  // Refused rows reuse the defaults check, so a bad value must leave the checked fields untouched
  // and log one line. In "banner,video" the first name is good, yet failBannerLoads must still be
  // false: one unknown name refuses the whole list. Times are given in seconds, so "1.5" becomes
  // 1500ms.
  const std::vector<Case> cases{
      {{}, true, [&](auto& s) { defaults(s); EXPECT_TRUE(s.sdk.headless); EXPECT_TRUE(s.sdk.gameClock); }, 0},
      {{}, false, [&](auto& s) { defaults(s); EXPECT_FALSE(s.sdk.headless); EXPECT_FALSE(s.sdk.gameClock); }, 0},
      {{"--crosspromo-server", "http://127.0.0.1:1", "--ads-fill-rate", "0.25", "--seed", "4"}, true,
       [](auto& s) { EXPECT_EQ(s.sdk.fillRate, 0.25); }, 0},
      {{"--ads-load-delay", "1.5"}, true, [](auto& s) { EXPECT_EQ(s.sdk.loadDelay, 1500ms); }, 0},
      {{"--ads-close-after", "0.2"}, true, [](auto& s) { EXPECT_EQ(s.sdk.headlessShowTime, 200ms); }, 0},
      {{"--ads-fail", "banner,rewarded"}, true,
       [](auto& s) {
         EXPECT_TRUE(s.sdk.failBannerLoads);
         // A kind left out of the list keeps loading, so the switches are set one by one and not
         // together.
         EXPECT_FALSE(s.sdk.failInterstitialLoads);
         EXPECT_TRUE(s.sdk.failRewardedLoads);
       },
       0},
      {{"--ads-test-mode", "0"}, true, [](auto& s) { EXPECT_EQ(s.testMode, false); }, 0},
      {{"--ads-test-mode", "1"}, true, [](auto& s) { EXPECT_EQ(s.testMode, true); }, 0},
      {{"--ads-fill-rate", "2"}, true, defaults, 1},
      {{"--ads-fill-rate", "-0.1"}, true, defaults, 1},
      {{"--ads-fill-rate", "half"}, true, defaults, 1},
      {{"--ads-fill-rate", "nan"}, true, defaults, 1},
      {{"--ads-load-delay", "-1"}, true, defaults, 1},
      {{"--ads-load-delay", "1e300"}, true, defaults, 1},
      {{"--ads-close-after", "2s"}, true, defaults, 1},
      {{"--ads-fail", "banner,video"}, true, defaults, 1},
      {{"--ads-fail", ""}, true, defaults, 1},
      {{"--ads-test-mode", "yes"}, true, defaults, 1},
      {{"--ads-fill-rate"}, true, defaults, 1},  // no value
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& o : c.opts) name += o + " ";
    SCOPED_TRACE(name);
    // Cleared for each row, so the count below holds the lines of this parse alone.
    ClearLog();
    c.check(ParseSimulatedAdsOptions(c.opts, c.headless));
    EXPECT_EQ(static_cast<int>(Log().size()), c.logLines);
  }
}

// The command line wins over the settings file in both directions. The ad unit identifiers the SDK
// was asked to load show which mode was really in effect.
TEST_F(Setup, TestModeUsesTheSampleUnitsWhateverTheSlotAndTheCommandLineCanForceIt) {
  struct Case {
    const char* name;
    bool settingsTestMode;
    std::vector<std::string> opts;
    bool expectTestUnits;
  };
  for (const Case& c : std::vector<Case>{{"from the settings", true, {}, true},
                                         {"forced on", false, {"--ads-test-mode", "1"}, true},
                                         {"forced off", true, {"--ads-test-mode", "0"}, false}}) {
    SCOPED_TRACE(c.name);
    NewRun();
    AdMobData settings = TwoSlotSettings();
    settings.TestMode = c.settingsTestMode;
    std::vector<std::string> opts = c.opts;
    // "0.005" is 5 ms, which keeps the wait at the end of each case short. It is added to the
    // row's own options because the SDK here is built from the option list, as in a real run.
    opts.insert(opts.end(), {"--ads-load-delay", "0.005"});
    sdk_ = MakeSimulatedSdk(engine_->services, opts, false);
    const auto bytes = Serializer::SerializeData(settings);
    // The reader ignores the name it is asked for and returns the serialized settings. It captures
    // the bytes by value, so it does not depend on this scope when it is called.
    ConfigureAds(engine_->services, [bytes](std::string_view) { return std::optional(bytes); }, sdk_);
    ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
    // The loaded data holds the mode in effect, not the one in the file: "forced on" was
    // serialized with false and must read true here.
    EXPECT_EQ(AdMobWrapperClass::adMobData()->TestMode, c.expectTestUnits);

    engine::Scene scene("test");
    auto* banner = scene.root()->AddChild("Screen")->AddComponent<AdMobBanner>();
    // Sample units are used without looking the slot up, so even slot 3 must give a banner. With
    // the configured units the slot does matter, and slot 0 must give "ban/0".
    banner->bannerNumber = static_cast<AdMobBannerEnum>(c.expectTestUnits ? 3 : 0);  // 3 is not configured
    scene.Begin();

    // The scene holds just a banner, so the interstitial and rewarded requests come from loading
    // the settings and precede the banner's. In test mode both interstitial slots ask for the same
    // sample unit, hence its two entries.
    std::vector<std::string> units;
    for (const auto& l : sdk_->Loads()) units.push_back(l.adUnitId);
    if (c.expectTestUnits) {
      const std::string in(AdMobFakeIds::AndroidInterstitialId), rv(AdMobFakeIds::AndroidRewardVideoId),
          bn(AdMobFakeIds::AndroidBannerId);
      EXPECT_EQ(units, (std::vector<std::string>{in, in, rv, bn}));
    } else {
      EXPECT_EQ(units, (std::vector<std::string>{"int/0", "int/1", "rew/0", "ban/0"}));
    }
    Settle();
  }
}

TEST_F(Setup, DisabledAdsStartTheSdkButNothingIsCreatedLoadedOrShown) {
  AdMobData settings = TwoSlotSettings();
  settings.Enabled = false;
  ASSERT_TRUE(Start(settings));
  EXPECT_EQ(sdk_->InitializedAppId(), "app~1");
  // The whole log is compared, so any further line written during a disabled start fails the test.
  EXPECT_EQ(Log(), (std::vector<std::string>{"rating: G", "childContent: False"}));
  ClearLog();

  engine::Scene scene("test");
  engine::GameObject* screen = scene.root()->AddChild("Screen");
  screen->AddComponent<AdMobBanner>();
  screen->AddComponent<AdMobInterstitial>();
  scene.root()->AddChild("Ads")->AddComponent<AdMobRewardVideo>();
  scene.Begin();
  // Switching the screen off and on activates its components a second time, and the direct show
  // calls follow, so ads are asked for by more than one route.
  screen->SetActive(false);
  screen->SetActive(true);
  scene.Update(1.0f / 60);
  AdMobInterstitial::ShowById(0);
  AdMobRewardVideo::ShowRewardVideo();

  EXPECT_TRUE(sdk_->Loads().empty());
  EXPECT_TRUE(sdk_->Banners().empty());
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  EXPECT_EQ(AdMobInterstitial::InterstitialAds().size(), 0u);
  EXPECT_TRUE(AdMobInterstitial::InterstitialShowCounter().empty());
  EXPECT_FALSE(AdMobRewardVideo::rewardedAd());
  // Ads switched off in the settings are a normal state and stay silent, unlike settings that
  // could not be loaded, which are reported.
  EXPECT_TRUE(Log().empty());
}

TEST_F(Setup, SettingsWithoutIdentifierArraysLoadWithNoSlotsAndEachAdPartSaysWhatItSkips) {
  // The settings file may hold null arrays; the load must not trip over them.
  AdMobData settings = TwoSlotSettings();
  // Only the identifier arrays become null. The app identifier and the enabled flag stay, so the
  // SDK must still start.
  settings.AndroidInterstitialId = settings.AndroidBannersId = settings.AndroidRewardVideoId = std::nullopt;
  ASSERT_TRUE(Start(settings));
  EXPECT_TRUE(AdMobWrapperClass::DataLoaded());
  EXPECT_EQ(sdk_->InitializedAppId(), "app~1");
  EXPECT_EQ(AdMobInterstitial::InterstitialAds().size(), 0u);
  EXPECT_TRUE(AdMobInterstitial::InterstitialShowCounter().empty());
  EXPECT_FALSE(AdMobRewardVideo::rewardedAd());
  // This is logged by the load itself, before any scene exists. The banner and interstitial
  // messages are checked later, once their components have run.
  EXPECT_EQ(CountContaining("no rewarded video slot 0"), 1);

  engine::Scene scene("test");
  engine::GameObject* screen = scene.root()->AddChild("Screen");
  screen->AddComponent<AdMobBanner>();
  screen->AddComponent<AdMobInterstitial>();
  scene.Begin();
  AdMobInterstitial::ShowById(0);
  AdMobRewardVideo::ShowRewardVideo();
  EXPECT_EQ(CountContaining("no banner slot 0"), 1);
  EXPECT_EQ(CountContaining("no interstitial slot 0"), 2);  // the component, then ShowById
  EXPECT_TRUE(sdk_->Loads().empty());
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
}

TEST_F(Setup, WithoutSettingsEveryAdPartSaysSoOnceAndRunsWithAdsOff) {
  EXPECT_FALSE(Start(std::nullopt));
  ClearLog();

  engine::Scene scene("test");
  engine::GameObject* screen = scene.root()->AddChild("Screen");
  screen->AddComponent<AdMobBanner>();
  auto* interstitial = screen->AddComponent<AdMobInterstitial>();
  // With an interval of 2, the first activation and the three rounds below would be enough to make
  // a show due if ads were on.
  interstitial->frequency = ShowFrequency::SpecifiedIntervals;
  interstitial->interval = 2;
  scene.root()->AddChild("Ads")->AddComponent<AdMobRewardVideo>();
  scene.Begin();
  for (int i = 0; i < 3; ++i) {
    screen->SetActive(false);
    screen->SetActive(true);
    scene.Update(1.0f / 60);
    AdMobInterstitial::ShowById(0);
    AdMobRewardVideo::ShowRewardVideo();
  }

  // The comparison covers order and number. The interstitial has two messages, one from its
  // component and one from ShowById, and the three ShowById calls add just one. Rewarded video
  // reports once for its component and its show calls together.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "AdMobBanner: ads settings are not loaded, this banner is off",
                       "AdMobInterstitial: ads settings are not loaded, this interstitial is off",
                       "AdMobRewardVideo: ads settings are not loaded, rewarded video is off",
                       "AdMobInterstitial: ads settings are not loaded, interstitials are off",
                   }));
  EXPECT_FALSE(sdk_->InitializedAppId());
  EXPECT_TRUE(sdk_->Loads().empty());
  EXPECT_TRUE(sdk_->Banners().empty());
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
}

TEST_F(Setup, ThePackagedSettingsLoadThroughTheEngineResourcesWhenTheSceneIsCreated) {
  sdk_ = std::make_shared<sdk::SimulatedAdsSdk>(FastSdk());
  ConfigureFromEngine(engine_->services, engine::platform::Resources(fs::path(TM_SOURCE_DIR) / "assets"), sdk_);
  engine::Scene scene("test");
  scene.root()->AddChild("Ads")->AddComponent<AdMobPreload>();
  // Configuring only connects the reader and the SDK; the load happens when the scene begins and
  // the preload component runs.
  EXPECT_FALSE(AdMobWrapperClass::DataLoaded());
  scene.Begin();
  // On failure the last log line is shown as the likely reason. The empty check is needed because
  // back() on an empty vector is undefined.
  ASSERT_TRUE(AdMobWrapperClass::DataLoaded()) << (Log().empty() ? "" : Log().back());
  EXPECT_EQ(sdk_->InitializedAppId(), AdMobWrapperClass::adMobData()->androidAppId);
  // The expected values come from the loaded settings, so the packaged identifiers can change
  // freely, as long as the interstitial array is present and has a first slot.
  EXPECT_EQ(AdMobInterstitial::InterstitialAds().size(), AdMobWrapperClass::adMobData()->AndroidInterstitialId->size());
  Settle();
  EXPECT_TRUE(AdMobInterstitial::InterstitialAds().at(0)->IsLoaded());
  EXPECT_TRUE(AdMobRewardVideo::IsVideoLoaded());
}

TEST_F(Setup, AnAssetsFolderWithoutTheSettingsLeavesTheWrapperUnloaded) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path empty = fs::path(::testing::TempDir()) / ("admob-no-assets-" + std::to_string(::getpid()));
  fs::create_directories(empty);
  sdk_ = std::make_shared<sdk::SimulatedAdsSdk>(FastSdk());
  ConfigureFromEngine(engine_->services, engine::platform::Resources(empty), sdk_);
  // EXPECT is used from here on, so a failed check still reaches the removal of the folder.
  EXPECT_FALSE(AdMobWrapperClass::LoadDataFromFile());
  EXPECT_FALSE(AdMobWrapperClass::DataLoaded());
  EXPECT_EQ(CountContaining("adMobSerializedData"), 1);
  EXPECT_FALSE(sdk_->InitializedAppId());
  fs::remove_all(empty);
}

TEST_F(Setup, ARunEndingWhileTheSdkDeliversACloseWaitsForTheDeliveryToEnd) {
  // The program's engine ends at exit with the SDK's thread still running. Here that thread is
  // caught inside the rewarded video's close handler, which is about to make the next ad in the
  // run's state.
  ASSERT_TRUE(Start(TwoSlotSettings()));
  // The first ad must be loaded before it can be shown, and the start-up precache is over before
  // the log sink below is installed.
  Settle();
  const auto main = std::this_thread::get_id();
  std::mutex m;
  std::condition_variable cv;
  bool inHandler = false;
  auto previous = engine::SetLogSink([&](std::string_view line) {
    // The same line is also logged at start-up, so the thread check makes sure that only a
    // precache on the SDK's thread, after the close, counts as being inside the handler.
    if (line != "Precache Reward Video" || std::this_thread::get_id() == main) return;
    {
      // The lock ends with this block, before the sleep. If it were held longer, the main thread
      // could not wake until the handler was nearly done, and the engine would not end during the
      // delivery.
      std::lock_guard lock(m);
      inHandler = true;
      cv.notify_all();
    }
    // Give the run's end every chance to free the state meanwhile; a sound end waits instead.
    std::this_thread::sleep_for(200ms);
  });
  AdMobRewardVideo::ShowRewardVideo();
  ASSERT_TRUE(sdk_->CloseFullScreenAd(true));
  {
    std::unique_lock lock(m);
    // The predicate covers a handler that got there before this wait began, and the 10 s limit
    // turns a missing delivery into a failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return inHandler; }));
  }
  // Runs while the handler is still sleeping. The test keeps its own pointer to the SDK, so it can
  // be asked afterwards; the zero timeout there allows no further waiting, so it must already be
  // idle.
  engine_.reset();
  // The end returned only once the handler had: nothing is under way on the SDK's thread.
  EXPECT_TRUE(sdk_->WaitUntilIdle(0ms));
  // A new run starts with nothing of the old one, whatever the handler was doing.
  engine_ = std::make_unique<engine::Engine>();
  EXPECT_FALSE(AdMobRewardVideo::rewardedAd());
  EXPECT_FALSE(AdMobRewardVideo::adMobEnabled().load());
  EXPECT_FALSE(AdMobWrapperClass::DataLoaded());
  engine::SetLogSink(std::move(previous));
}

}  // namespace
