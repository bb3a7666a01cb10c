// Start-up of the ads wrapper: loading the settings once, the SDK start, what is pre-loaded,
// identifiers and requests, and the conditional log.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "AdMobWrapper/admob_fake_ids.hpp"
#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace {
using namespace AdMobWrapper;
namespace fs = std::filesystem;

// The members here act as recorders: the fake services write into them and the tests read them
// back. GoogleTest builds a new fixture object for each test, so the counters, the log, the engine
// and the simulated SDK start fresh every time.
class WrapperStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetLogSink hands back the sink it replaces, which is kept for TearDown. The new one captures
    // this fixture, so it must not stay installed after the test ends.
    previousSink_ = engine::SetLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      log_.emplace_back(line);
    });
  }
  void TearDown() override { engine::SetLogSink(std::move(previousSink_)); }

  /// Ends the run and starts a fresh one on a new engine, the engine in use from then on.
  void NewRun() {
    // Resetting first destroys the old engine before the new one is constructed. A plain
    // assignment would build the new engine while the old one was still alive.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
  }

  // Wires the wrapper to a resource holding `bytes` (or to no resource) and a simulated SDK.
  void Configure(std::optional<std::vector<std::uint8_t>> bytes) {
    AdMobWrapperClass::Services s;
    // `bytes` is captured by value because the loader is called after Configure has returned. Each
    // call returns a fresh copy, so a repeated load would see the same content.
    s.loadResource = [this, bytes](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
      // Counted before the outcome is known, so an attempt that finds no resource counts too.
      ++loads_;
      lastName_ = name;
      return bytes;
    };
    // The pointer is copied at this moment. A test that wants another SDK must replace `sdk_`
    // before it calls Configure.
    s.sdk = sdk_;
    // The two preload hooks just record the call. For interstitials the slot count is stored as
    // well, so the vector shows both how often it was asked for and for how many.
    s.prepareInterstitials = [this](AdsState&, std::size_t slots) { interstitialSlots_.push_back(slots); };
    s.precacheRewardVideo = [this](AdsState&) { ++rewardPrecaches_; };
    AdMobWrapperClass::Configure(std::move(s));
  }
  // Goes through the serializer, so the settings reach the wrapper as bytes and have to be
  // decoded.
  void Configure(const AdMobData& d) { Configure(Serializer::SerializeData(d)); }

  // Returns a copy made under the lock, so the caller can inspect it while further lines arrive.
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  /// The run whose wrapper the test starts.
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  std::shared_ptr<sdk::SimulatedAdsSdk> sdk_ = std::make_shared<sdk::SimulatedAdsSdk>();
  int loads_ = 0;
  std::string lastName_;
  std::vector<std::size_t> interstitialSlots_;
  int rewardPrecaches_ = 0;
  std::mutex mutex_;
  std::vector<std::string> log_;
  engine::LogSink previousSink_;
};

// Enabled and TestMode are left at their defaults. The null second banner makes a slot that exists
// but has no identifier, which is a different case from a slot past the end of the list.
AdMobData Settings() {
  AdMobData d;
  d.rating = "PG";
  d.childContent = true;
  d.debugMode = true;
  d.androidAppId = "app~1";
  d.AndroidInterstitialId = std::vector<OptString>{"int/0", "int/1"};
  d.AndroidBannersId = std::vector<OptString>{"ban/0", std::nullopt};
  d.AndroidRewardVideoId = std::vector<OptString>{"rew/0"};
  return d;
}

TEST_F(WrapperStartUp, LoadsOnceStartsTheSdkAndPreloadsEverySlot) {
  Configure(Settings());
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  EXPECT_EQ(lastName_, "adMobSerializedData");
  EXPECT_TRUE(AdMobWrapperClass::DataLoaded());
  EXPECT_TRUE(AdMobWrapperClass::adMobData() == Settings());
  EXPECT_TRUE(Debugger::debugging());
  EXPECT_EQ(sdk_->InitializedAppId(), "app~1");
  // The braces make a vector with one element of value 2, not two elements: one call, asking for
  // two slots.
  EXPECT_EQ(interstitialSlots_, std::vector<std::size_t>{2});  // two ids: two slots and two counters
  EXPECT_EQ(rewardPrecaches_, 1);
  // The whole log is compared, so an extra line fails as well as a missing one. The lines appear
  // because Settings() turns debugMode on.
  EXPECT_EQ(Log(), (std::vector<std::string>{"rating: PG", "childContent: True"}));

  // A second call in the same run changes nothing.
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  EXPECT_EQ(loads_, 1);
  EXPECT_EQ(interstitialSlots_.size(), 1u);
  EXPECT_EQ(rewardPrecaches_, 1);
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(WrapperStartUp, DisabledAdsStillStartTheSdkButPreloadNothing) {
  AdMobData d = Settings();
  d.Enabled = false;
  d.childContent = false;
  d.rating.reset();
  Configure(d);
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  EXPECT_EQ(sdk_->InitializedAppId(), "app~1");
  EXPECT_TRUE(interstitialSlots_.empty());
  EXPECT_EQ(rewardPrecaches_, 0);
  // An unset rating is logged as an empty value after the colon; the line itself is not left out.
  EXPECT_EQ(Log(), (std::vector<std::string>{"rating: ", "childContent: False"}));
}

TEST_F(WrapperStartUp, WithoutDebugModeTheWrapperLogsNothing) {
  AdMobData d = Settings();
  d.debugMode = false;
  Configure(d);
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  EXPECT_FALSE(Debugger::debugging());
  // Called directly to show that the debugger itself holds the line back, apart from what loading
  // would log.
  Debugger::Log("anything");
  EXPECT_TRUE(Log().empty());
}

TEST_F(WrapperStartUp, MissingOrDamagedSettingsLeaveTheWrapperUnloadedAndSaySo) {
  auto damaged = Serializer::SerializeData(Settings());
  // Keeps the first half of valid bytes, so the data begins correctly and then ends too early.
  damaged.resize(damaged.size() / 2);
  for (auto bytes : {std::optional<std::vector<std::uint8_t>>{}, std::optional(damaged)}) {
    SCOPED_TRACE(bytes ? "damaged" : "missing");
    // Settings are loaded once per run, so each case needs its own engine. The new SDK must be in
    // place before Configure copies the pointer.
    NewRun();
    sdk_ = std::make_shared<sdk::SimulatedAdsSdk>();
    Configure(bytes);
    EXPECT_FALSE(AdMobWrapperClass::LoadDataFromFile());
    EXPECT_FALSE(AdMobWrapperClass::DataLoaded());
    EXPECT_FALSE(AdMobWrapperClass::adMobData());
    EXPECT_FALSE(sdk_->InitializedAppId());
    EXPECT_TRUE(interstitialSlots_.empty());
    // An ASSERT, because calling back() on an empty vector in the next check would be undefined
    // behaviour.
    ASSERT_FALSE(Log().empty());
    EXPECT_NE(Log().back().find("adMobSerializedData"), std::string::npos) << Log().back();
    // Unloaded, the wrapper hands out no identifiers.
    EXPECT_EQ(AdMobWrapperClass::GetAdId(AdType::Banner, 0), "");
  }
}

TEST_F(WrapperStartUp, PackagedSettingsFileLoadsThroughAFolderLoader) {
  AdMobWrapperClass::Services s;
  // Reads the settings file from the source tree, so this test fails when the packaged file no
  // longer matches the reader. The preload hooks stay unset, and loading has to succeed without
  // them.
  s.loadResource = Serializer::FolderLoader(fs::path(TM_SOURCE_DIR) / "assets" / "AdMobWrapper" / "Resources");
  s.sdk = sdk_;
  AdMobWrapperClass::Configure(std::move(s));
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile()) << (Log().empty() ? "" : Log().back());
  EXPECT_TRUE(AdMobWrapperClass::adMobData()->AndroidInterstitialId);
  EXPECT_TRUE(sdk_->InitializedAppId());
}

TEST_F(WrapperStartUp, SaveDataToFileWritesWhatLoadsBack) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Clearing it first removes what an earlier process with the same id may have left.
  const fs::path dir = fs::path(::testing::TempDir()) / ("admob-save-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Configure(Settings());
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  // Changes one field of the services in use and passes the rest back, so the loader and SDK stay.
  // Configuring again must not drop the loaded settings, since the save below writes them.
  auto services = AdMobWrapperClass::services();
  services.dataFolder = dir;
  AdMobWrapperClass::Configure(services);
  ASSERT_TRUE(AdMobWrapperClass::SaveDataToFile());
  auto bytes = Serializer::ReadFile(dir / "AdMobWrapper/Resources/adMobSerializedData.bytes");
  ASSERT_TRUE(bytes);
  auto back = Serializer::BytesToSettings(*bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back.value() == Settings());
  // Saving again replaces the file as a whole.
  ASSERT_TRUE(AdMobWrapperClass::SaveDataToFile());
  EXPECT_EQ(Serializer::ReadFile(dir / "AdMobWrapper/Resources/adMobSerializedData.bytes"), bytes);
  // A finished save must leave no temporary file beside the real one.
  EXPECT_FALSE(fs::exists(dir / "AdMobWrapper/Resources/adMobSerializedData.bytes.tmp"));
  fs::remove_all(dir);
}

TEST_F(WrapperStartUp, AdIdsFollowTestModeAndSlots) {
  AdMobData d = Settings();
  Configure(d);
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  struct Row {
    AdType type;
    int slot;
    std::string want;
  };
  // The slot is ignored for appId: slot 3 still gives "app~1". For the other types a null entry, a
  // slot past the end, a negative slot and a type outside the enumeration all give an empty
  // string.
  for (const Row& r : std::vector<Row>{{AdType::Banner, 0, "ban/0"},
                                       {AdType::Banner, 1, ""},  // configured as null
                                       {AdType::Interstitial, 1, "int/1"},
                                       {AdType::RewardVideo, 0, "rew/0"},
                                       {AdType::appId, 3, "app~1"},
                                       {AdType::Interstitial, 5, ""},  // no such slot: logged, not a crash
                                       {AdType::Banner, -1, ""},
                                       {static_cast<AdType>(9), 0, ""}}) {
    EXPECT_EQ(AdMobWrapperClass::GetAdId(r.type, r.slot), r.want) << static_cast<int>(r.type) << "/" << r.slot;
  }

  // Changes the loaded settings in place. The next GetAdId call follows the flag without another
  // load.
  AdMobWrapperClass::adMobData()->TestMode = true;
  // In test mode the configured lists are not consulted: slot 5 gets an identifier although just
  // two interstitials are configured. The application identifier has no sample value and comes
  // back empty.
  EXPECT_EQ(AdMobWrapperClass::GetAdId(AdType::Interstitial, 5), AdMobFakeIds::AndroidInterstitialId);
  EXPECT_EQ(AdMobWrapperClass::GetAdId(AdType::Banner, 7), AdMobFakeIds::AndroidBannerId);
  EXPECT_EQ(AdMobWrapperClass::GetAdId(AdType::RewardVideo, 0), AdMobFakeIds::AndroidRewardVideoId);
  EXPECT_EQ(AdMobWrapperClass::GetAdId(AdType::appId, 0), "");
}

TEST_F(WrapperStartUp, RequestsCarryKeywordChildTagAndRating) {
  Configure(Settings());
  ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  const sdk::AdRequest r = AdMobWrapperClass::CreateAdRequest();
  // The keyword comes from the wrapper, as Settings() sets none. The child tag and the rating come
  // from the settings.
  EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(r.tagForChildDirectedTreatment, true);
  ASSERT_EQ(r.extras.size(), 1u);
  EXPECT_EQ(r.extras[0].first, "max_ad_content_rating");
  EXPECT_EQ(r.extras[0].second, "PG");
}

TEST(AdMobFakeIds, SampleUnitsArePairedAsTheSdkPublishesThem) {
  EXPECT_EQ(AdMobFakeIds::AndroidBannerId, AdMobFakeIds::iOSBannerId);
  EXPECT_EQ(AdMobFakeIds::AndroidInterstitialId, AdMobFakeIds::iOSInterstitialId);
  EXPECT_NE(AdMobFakeIds::AndroidRewardVideoId, AdMobFakeIds::iOSRewardVideoId);
  // The kinds must differ, or the test-mode checks above could not tell a banner identifier from
  // an interstitial one.
  EXPECT_NE(AdMobFakeIds::AndroidBannerId, AdMobFakeIds::AndroidInterstitialId);
}

}  // namespace
