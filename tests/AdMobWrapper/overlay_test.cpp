// The simulated SDK's ads on screen, in a headless engine scene: a full-screen ad covers the
// game and takes every tap until its close button is tapped; a rewarded ad's close button comes
// after a countdown of real time; banners are strips at their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AdMobWrapper/admob_banner.hpp"
#include "AdMobWrapper/admob_interstitial.hpp"
#include "AdMobWrapper/admob_reward_video.hpp"
#include "AdMobWrapper/ad_overlay.hpp"
#include "AdsFixture.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace {
using namespace admob_test;

class Overlay : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    sdk_ = std::make_shared<sdk::SimulatedAdsSdk>(FastSdk());
    const auto bytes = Serializer::SerializeData(TwoSlotSettings());
    ConfigureAds(engine_->services, [bytes](std::string_view) { return std::optional(bytes); }, sdk_);
    engine_->RegisterScene("game", [this](engine::Scene& scene) {
      AddButton(scene.root(), "Behind", {0, 0, 720, 1280});
      engine::GameObject* screen = scene.root()->AddChild("BannerScreen");
      screen->SetActive(false);
      screen->AddComponent<AdMobBanner>()->adPosition = sdk::AdPosition::Top;
      overlay_ = AddAdsToScene(scene, sdk_);
      overlay_->realTime = [this] { return clock_; };
    });
    engine_->LoadScene(0);
    Settle();
    engine_->RunFor(0.1);
  }
  void TearDown() override {
    engine_.reset();  // the run ends while this fixture's taps and clock still exist
    AdsTest::TearDown();
  }
  void AddButton(engine::GameObject* parent, const std::string& name, engine::Rect r) {
    engine::GameObject* o = parent->AddChild(name);
    o->localPosition = {r.x, r.y};
    o->size = {r.w, r.h};
    o->AddComponent<engine::Image>();
    o->AddComponent<engine::Button>()->onClick.push_back([this, name] { taps_.push_back(name); });
  }
  engine::GameObject* Find(std::string_view name) { return engine_->scene()->Find(name); }
  std::string TextOf(std::string_view name) { return Find(name)->GetComponent<engine::Text>()->text; }
  void Tap(std::string_view name) {
    ASSERT_TRUE(engine_->Tap(name)) << name;
    engine_->RunFor(1.0 / 60);
  }

  AdOverlay* overlay_ = nullptr;
  double clock_ = 100.0;  // real seconds, moved by hand
  std::vector<std::string> taps_;
};

TEST_F(Overlay, AnInterstitialCoversTheGameUntilItsCloseButtonIsTapped) {
  // Something the scene adds later still ends up below the ads.
  AddButton(engine_->scene()->root(), "LateDialog", {0, 0, 400, 400});
  Tap("LateDialog");
  EXPECT_EQ(taps_, std::vector<std::string>{"LateDialog"});
  ASSERT_FALSE(Find("AdOverlayPanel")->activeSelf());

  AdMobInterstitial::ShowById(0);
  engine_->RunFor(1.0 / 60);
  ASSERT_TRUE(Find("AdOverlayPanel")->activeInHierarchy());
  EXPECT_EQ(engine_->scene()->root()->children().back().get(), overlay_->gameObject());
  EXPECT_EQ(TextOf("AdOverlayTitle"), "Test ad");
  EXPECT_EQ(TextOf("AdOverlayKind"), "Interstitial");
  EXPECT_TRUE(Find("AdOverlayClose")->activeInHierarchy());
  EXPECT_TRUE(Find("AdOverlayBadge")->activeInHierarchy());
  EXPECT_FALSE(Find("AdOverlayProgressTrack")->activeInHierarchy());  // nothing to wait for

  Tap("LateDialog");
  Tap("Behind");
  EXPECT_EQ(taps_.size(), 1u);  // the ad took both taps
  EXPECT_TRUE(sdk_->ShowingFullScreenAd());

  Tap("AdOverlayClose");
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  engine_->RunFor(1.0 / 60);
  EXPECT_FALSE(Find("AdOverlayPanel")->activeSelf());
  Tap("LateDialog");
  EXPECT_EQ(taps_, (std::vector<std::string>{"LateDialog", "LateDialog"}));
}

TEST_F(Overlay, ARewardedAdClosesForItsRewardOnlyAfterTheCountdown) {
  std::vector<std::string> rewards;
  std::vector<std::thread::id> threads;
  AdMobRewardVideo::onAdRewarded().Add([&](const std::string& type, double amount) {
    rewards.push_back(type + " " + std::to_string(static_cast<int>(amount)));
    threads.push_back(std::this_thread::get_id());
  });
  ASSERT_TRUE(AdMobRewardVideo::IsVideoLoaded());
  AdMobRewardVideo::ShowRewardVideo();
  engine_->RunFor(1.0 / 60);
  ASSERT_TRUE(Find("AdOverlayPanel")->activeInHierarchy());
  EXPECT_EQ(TextOf("AdOverlayKind"), "Rewarded video");
  EXPECT_EQ(TextOf("AdOverlayCountdown"), "Reward in 5 s");
  EXPECT_FALSE(Find("AdOverlayClose")->activeSelf());
  EXPECT_EQ(engine_->NextWakeIn(), 0.0);  // real time runs on with no input: frames keep coming

  auto* progress = Find("AdOverlayProgress")->GetComponent<engine::Image>();
  EXPECT_TRUE(progress->gameObject()->activeInHierarchy());
  EXPECT_EQ(progress->fillAmount, 0.0f);

  clock_ += 2.5;
  engine_->RunFor(1.0 / 60);
  EXPECT_EQ(TextOf("AdOverlayCountdown"), "Reward in 3 s");
  EXPECT_FLOAT_EQ(progress->fillAmount, 0.5f);
  Tap("AdOverlayClose");  // not there yet: the tap lands on the panel
  Tap("Behind");
  EXPECT_TRUE(sdk_->ShowingFullScreenAd());
  EXPECT_TRUE(taps_.empty());

  clock_ += 3.0;
  engine_->RunFor(1.0 / 60);
  EXPECT_EQ(progress->fillAmount, 1.0f);
  EXPECT_TRUE(Find("AdOverlayClose")->activeInHierarchy());
  EXPECT_EQ(TextOf("AdOverlayCountdown"), "Reward earned");
  EXPECT_NE(engine_->NextWakeIn(), std::optional<double>(0.0));  // nothing left to animate
  EXPECT_TRUE(rewards.empty());

  Tap("AdOverlayClose");
  EXPECT_FALSE(sdk_->ShowingFullScreenAd());
  Settle();
  engine_->RunFor(1.0 / 60);
  EXPECT_EQ(rewards, std::vector<std::string>{"coins 10"});
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_FALSE(Find("AdOverlayPanel")->activeSelf());
  EXPECT_TRUE(AdMobRewardVideo::IsVideoLoaded());  // the next one is ready
}

TEST_F(Overlay, ABannerIsAStripAtItsPlaceWhileItsScreenIsShown) {
  engine::GameObject* strip = Find("AdOverlayBanner0");
  ASSERT_TRUE(strip);
  EXPECT_FALSE(strip->activeSelf());
  Find("BannerScreen")->SetActive(true);
  engine_->RunFor(1.0 / 60);
  Settle();  // the banner's ad arrives
  engine_->RunFor(1.0 / 60);
  ASSERT_TRUE(strip->activeInHierarchy());
  const engine::Rect r = strip->WorldRect();
  EXPECT_EQ(r.y + r.h / 2, 640.0f);  // flush with the top edge of the canvas
  EXPECT_EQ(r.w, AdOverlay::BannerSize(sdk::AdSize::Banner).x);
  EXPECT_EQ(strip->FindDeep("AdOverlayBannerLabel")->GetComponent<engine::Text>()->text, "Test ad");
  // The mark sits inside the strip's left end; the yellow edge runs along the side facing the game.
  const engine::Rect badge = strip->FindDeep("AdOverlayBannerBadge")->WorldRect();
  EXPECT_GE(badge.x - badge.w / 2, r.x - r.w / 2);
  EXPECT_LT(badge.x, r.x);
  const engine::Rect edge = strip->FindDeep("AdOverlayBannerEdge")->WorldRect();
  EXPECT_EQ(edge.w, r.w);
  EXPECT_EQ(edge.y - edge.h / 2, r.y - r.h / 2);
  EXPECT_EQ(engine_->NextWakeIn(), std::nullopt);  // a banner asks for no frames

  Find("BannerScreen")->SetActive(false);
  engine_->RunFor(1.0 / 60);
  EXPECT_FALSE(strip->activeSelf());
}

TEST_F(Overlay, ABannerWhoseLoadFailedIsNotDrawn) {
  sdk_->FailNextLoads(1, "No fill");
  Find("BannerScreen")->SetActive(true);
  engine_->RunFor(1.0 / 60);
  Settle();
  engine_->RunFor(0.5);
  EXPECT_FALSE(Find("AdOverlayBanner0")->activeSelf()) << "the strip of an ad that never came";
}

TEST_F(Overlay, EveryPictureItDrawsIsPackaged) {
  // A missing file draws as nothing at all: the ad would lose its card, mark or button.
  std::vector<std::string> paths;
  std::function<void(const engine::GameObject*)> walk = [&](const engine::GameObject* o) {
    if (auto* image = o->GetComponent<engine::Image>(); image && image->sprite) paths.push_back(image->sprite->path);
    for (const auto& child : o->children()) walk(child.get());
  };
  walk(overlay_->gameObject());
  EXPECT_GE(paths.size(), 5u);  // two strip marks, the card, its picture, its mark, the button
  for (const auto& path : paths)
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(TM_SOURCE_DIR) / "assets" / path)) << path;
}

}  // namespace
