// Banners follow their object: created, loaded and shown on activation, hidden and released on
// deactivation. An SDK in between records the calls in order.
#include <gtest/gtest.h>

#include "AdMobWrapper/admob_banner.hpp"
#include "AdsFixture.hpp"
#include "engine/scene.hpp"

namespace {
using namespace admob_test;

// Passes everything to the simulated SDK and writes down what is asked of banners.
class RecordingSdk : public sdk::AdsSdk {
 public:
  explicit RecordingSdk(std::shared_ptr<sdk::SimulatedAdsSdk> inner) : inner_(std::move(inner)) {}

  void Initialize(std::string_view appId) override { inner_->Initialize(appId); }
  std::shared_ptr<sdk::InterstitialAd> CreateInterstitial(std::string id) override {
    return inner_->CreateInterstitial(std::move(id));
  }
  std::shared_ptr<sdk::RewardedAd> CreateRewardedAd(std::string id) override {
    return inner_->CreateRewardedAd(std::move(id));
  }
  // Defined after RecordingBanner, because its body builds one and needs the complete type.
  std::shared_ptr<sdk::BannerView> CreateBanner(std::string id, sdk::AdSize size, sdk::AdPosition pos) override;
  void Shutdown() override { inner_->Shutdown(); }

  // Takes the lock because the list is shared state that Calls may be copying at the same moment.
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Returns a copy made under the lock, so a test can compare it while further calls are still
  // being recorded.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::shared_ptr<sdk::SimulatedAdsSdk> inner_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
  // Only ever goes up: a destroyed banner does not give its number back, so its replacement is #2
  // and the call list tells the two apart.
  int banners_ = 0;
};

// Stands between the game and one simulated banner: requests go inwards and are recorded on the
// way, events come back out through Forward. Must be owned by a shared_ptr, or Forward has nothing
// to link to.
class RecordingBanner : public sdk::BannerView, public std::enable_shared_from_this<RecordingBanner> {
 public:
  RecordingBanner(RecordingSdk& sdk, std::shared_ptr<sdk::BannerView> inner, std::string tag)
      : sdk_(sdk), inner_(std::move(inner)), tag_(std::move(tag)) {}
  // Forwards the real banner's events; a weak link, since those arrive on the SDK's thread.
  void Forward() {
    // Not possible in the constructor, where weak_from_this is still empty. A strong pointer here
    // would also form a cycle, since this object owns inner_ and inner_ keeps the listeners.
    std::weak_ptr<RecordingBanner> self = weak_from_this();
    inner_->OnAdLoaded.Add([self] { if (auto s = self.lock()) s->OnAdLoaded.Raise(); });
    inner_->OnAdFailedToLoad.Add([self](const std::string& m) { if (auto s = self.lock()) s->OnAdFailedToLoad.Raise(m); });
  }
  void LoadAd(const sdk::AdRequest& r) override {
    // Recorded before it is forwarded, so the list keeps the order of the requests whatever the
    // inner banner does in response.
    sdk_.Record("load " + tag_);
    inner_->LoadAd(r);
  }
  void Show() override {
    sdk_.Record("show " + tag_);
    inner_->Show();
  }
  void Hide() override {
    sdk_.Record("hide " + tag_);
    inner_->Hide();
  }
  void Destroy() override {
    sdk_.Record("destroy " + tag_);
    inner_->Destroy();
  }

 private:
  // A plain reference, so the recorder has to live longer than every banner it made.
  RecordingSdk& sdk_;
  std::shared_ptr<sdk::BannerView> inner_;
  std::string tag_;
};

std::shared_ptr<sdk::BannerView> RecordingSdk::CreateBanner(std::string id, sdk::AdSize size, sdk::AdPosition pos) {
  const std::string tag = "#" + std::to_string(++banners_);
  // Has to come before the id is moved into the inner call below.
  Record("create " + tag + " " + id);
  auto b = std::make_shared<RecordingBanner>(*this, inner_->CreateBanner(std::move(id), size, pos), tag);
  b->Forward();
  return b;
}

class Banners : public AdsTest {
 protected:
  // Puts the recorder where the wrapper expects its SDK, while sdk_ stays the simulated one behind
  // it for checking state. The settings are served from memory, whatever path is asked for.
  void StartRecording(const AdMobData& settings) {
    sdk_ = std::make_shared<sdk::SimulatedAdsSdk>(FastSdk());
    recorder_ = std::make_shared<RecordingSdk>(sdk_);
    auto bytes = Serializer::SerializeData(settings);
    ConfigureAds(engine_->services, [bytes](std::string_view) { return std::optional(bytes); }, recorder_);
    ASSERT_TRUE(AdMobWrapperClass::LoadDataFromFile());
  }
  // Size and position are set after the component is added, which is early enough only because
  // callers run scene_.Begin() afterwards.
  AdMobBanner* AddBanner(bool active) {
    engine::GameObject* o = scene_.root()->AddChild("Screen");
    o->SetActive(active);
    auto* b = o->AddComponent<AdMobBanner>();
    b->Size = BannerSize::Leaderboard;
    b->adPosition = sdk::AdPosition::Top;
    return b;
  }

  std::shared_ptr<RecordingSdk> recorder_;  // outlives the scene, whose banners report to it
  engine::Scene scene_{"test"};
};

TEST_F(Banners, ShownHiddenShownMakesTwoBannersInTurn) {
  StartRecording(TwoSlotSettings());
  AdMobBanner* banner = AddBanner(true);
  scene_.Begin();
  ASSERT_EQ(sdk_->Banners().size(), 1u);
  // A copy taken before Settle: the banner is already visible here, while its load is checked only
  // after the wait.
  const sdk::BannerState first = sdk_->Banners()[0];
  EXPECT_EQ(first.adUnitId, "ban/0");
  EXPECT_EQ(first.size, sdk::AdSize::Leaderboard);
  EXPECT_EQ(first.position, sdk::AdPosition::Top);
  EXPECT_TRUE(first.visible);
  Settle();
  EXPECT_TRUE(sdk_->Banners()[0].loaded);
  EXPECT_EQ(Count("HandleBannerAdLoaded event received"), 1);

  banner->gameObject()->SetActive(false);
  EXPECT_TRUE(sdk_->Banners().empty());
  EXPECT_FALSE(banner->bannerView);
  banner->gameObject()->SetActive(true);
  EXPECT_EQ(recorder_->Calls(), (std::vector<std::string>{"create #1 ban/0", "load #1", "show #1", "hide #1",
                                                          "destroy #1", "create #2 ban/0", "load #2", "show #2"}));
  ASSERT_EQ(sdk_->Banners().size(), 1u);
  // Each load carried a fresh request of its own.
  int bannerLoads = 0;
  // Loads lists requests for other ad units too, hence the filter on the banner's id.
  for (const auto& l : sdk_->Loads())
    if (l.adUnitId == "ban/0") {
      ++bannerLoads;
      EXPECT_EQ(l.request, AdMobWrapperClass::CreateAdRequest());
    }
  EXPECT_EQ(bannerLoads, 2);
}

// Unlike deactivating the object, which gives hide and then destroy, disabling the component gives
// destroy alone.
TEST_F(Banners, SwitchingTheComponentOffReleasesTheBannerWithoutHidingIt) {
  StartRecording(TwoSlotSettings());
  AdMobBanner* banner = AddBanner(true);
  scene_.Begin();
  banner->SetEnabled(false);
  EXPECT_EQ(recorder_->Calls(), (std::vector<std::string>{"create #1 ban/0", "load #1", "show #1", "destroy #1"}));
  EXPECT_TRUE(sdk_->Banners().empty());
  // Off, the object's own comings and goings do nothing; back on, a new banner shows.
  banner->gameObject()->SetActive(false);
  banner->gameObject()->SetActive(true);
  // Still the four calls from before: create, load, show, destroy.
  EXPECT_EQ(recorder_->Calls().size(), 4u);
  banner->SetEnabled(true);
  EXPECT_EQ(recorder_->Calls().back(), "show #2");
}

TEST_F(Banners, ASlotTheSettingsDoNotHaveShowsNothingAndSaysSo) {
  StartRecording(TwoSlotSettings());
  AdMobBanner* banner = AddBanner(false);
  // Two slots are numbered 0 and 1, so 2 is the first number past the end. The object starts
  // inactive, so nothing is attempted before the log is cleared.
  banner->bannerNumber = static_cast<AdMobBannerEnum>(2);
  scene_.Begin();
  Settle();  // the SDK says it started on its own thread; that line is not the banner's
  ClearLog();
  banner->gameObject()->SetActive(true);
  banner->gameObject()->SetActive(false);
  EXPECT_TRUE(recorder_->Calls().empty());
  // One line for the whole on and off: the deactivation has no banner to release and adds no
  // message.
  EXPECT_EQ(Log(), std::vector<std::string>{"AdMobBanner: the ads settings have no banner slot 2, no banner shown"});
}

TEST_F(Banners, ASceneThatEndsReleasesItsBanner) {
  StartRecording(TwoSlotSettings());
  {
    // A local scene rather than the fixture's, so it is destroyed at the closing brace while the
    // SDK and recorder are still there to be checked.
    engine::Scene scene("short");
    engine::GameObject* o = scene.root()->AddChild("Screen");
    o->AddComponent<AdMobBanner>();
    scene.Begin();
    EXPECT_EQ(sdk_->Banners().size(), 1u);
  }
  EXPECT_TRUE(sdk_->Banners().empty());
  EXPECT_EQ(recorder_->Calls().back(), "destroy #1");
}

}  // namespace
