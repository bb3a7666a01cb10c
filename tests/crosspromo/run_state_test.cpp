// The package's state belongs to a run: two engines side by side keep their own settings, scene
// references and picture budget, and an engine that goes with picture turns still held leaves
// nothing behind.
#include <gtest/gtest.h>

#include <memory>

#include "crosspromo/cross_links.hpp"
#include "crosspromo/picture_budget.hpp"
#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

/// Bytes of the pictures a panel shows (its icons and its banner).
std::size_t PicturesShown(const CrossLinks& panel) {
  std::size_t bytes = 0;
  for (auto& entry : panel.AppsContainer->children())
    if (const auto& s = entry->FindDeep("AppIcon")->GetComponent<engine::Image>()->sprite; s && s->bitmap)
      bytes += s->bitmap->rgba.size();
  if (const auto& s = panel.BannerPanel->GetComponent<engine::Image>()->sprite; s && s->bitmap)
    bytes += s->bitmap->rgba.size();
  return bytes;
}

TEST(RunStateTest, TwoEnginesSideBySideKeepTheirOwnPromotionStateAndPictureBudget) {
  promo_test::SampleFolder folder;
  auto server = promo_test::Serve(folder);
  engine::MemoryPreferenceStore prefsA, prefsB;
  test_support::LogCapture log;

  // The quiet run is made first: it is the engine in use wherever no frame says otherwise.
  RunOptions quiet;
  quiet.settings.crossPromoEnabled = false;
  quiet.settings.debugOn = false;
  quiet.settings.androidBundleId = "org.example.quiet";
  quiet.language = "Russian";
  GameRun b(server->base, prefsB, quiet);

  RunOptions promoted;
  promoted.settings.androidBundleId = "org.example.promoted";
  auto a = std::make_unique<GameRun>(server->base, prefsA, promoted);
  a->coin->OpenCrosslinksPanel();
  ASSERT_TRUE(a->Settle());
  b.eng.Frame(1.0 / 60.0);

  const MainState& sa = Main::Of(a->eng.services);
  const MainState& sb = Main::Of(b.eng.services);
  EXPECT_NE(&sa, &sb);
  EXPECT_TRUE(sa.enabled);
  EXPECT_TRUE(sa.ShowedInThisLaunch) << "the push window of the promoted run";
  EXPECT_TRUE(a->objects.pushWindow->gameObject()->activeSelf());
  EXPECT_FALSE(sb.enabled);
  EXPECT_FALSE(sb.ShowedInThisLaunch);
  EXPECT_FALSE(b.objects.pushWindow->gameObject()->activeSelf());
  EXPECT_EQ(sa.bundleId, "org.example.promoted");
  EXPECT_EQ(sb.bundleId, "org.example.quiet");
  EXPECT_EQ(sa.systemLanguage, "English");
  EXPECT_EQ(sb.systemLanguage, "Russian");
  EXPECT_TRUE(sa.debugOn);
  EXPECT_FALSE(sb.debugOn);
  // Each run's references are to its own scene.
  EXPECT_EQ(sa.ZentorCoin, a->coin);
  EXPECT_EQ(sb.ZentorCoin, b.coin);
  EXPECT_EQ(sa.CrosslinksVertical, a->objects.vertical->gameObject());
  EXPECT_EQ(sb.CrosslinksVertical, b.objects.vertical->gameObject());
  EXPECT_EQ(sa.CrosspromoCanvas->scene(), a->eng.scene());
  EXPECT_EQ(sb.CrosspromoCanvas->scene(), b.eng.scene());

  // The banner shows in the promoted run only, and only its pictures are charged.
  EXPECT_TRUE(a->objects.vertical->BannerPanel->GetComponent<engine::Image>()->sprite->bitmap);
  EXPECT_FALSE(b.objects.vertical->gameObject()->activeSelf());
  EXPECT_GE(PictureMemoryUsed(a->eng.services), PicturesShown(*a->objects.vertical));
  EXPECT_GT(PictureMemoryUsed(a->eng.services), 0u);
  EXPECT_EQ(PictureMemoryUsed(b.eng.services), 0u);
  EXPECT_EQ(PicturesInFlight(b.eng.services), 0);

  // The named accessors read the engine in use.
  EXPECT_FALSE(Main::ShowedInThisLaunch());
  EXPECT_EQ(Main::bundleId(), "org.example.quiet");
  {
    engine::Engine::InUseScope use(a->eng);
    EXPECT_TRUE(Main::ShowedInThisLaunch());
    EXPECT_EQ(Main::ZentorCoin(), a->coin);
  }

  // A scene switch in one run clears that run's references and no other's.
  a->eng.RegisterScene("Elsewhere", [](engine::Scene&) {});
  a->eng.LoadScene("Elsewhere");
  a->eng.Frame(1.0 / 60.0);
  EXPECT_EQ(sa.ZentorCoin, nullptr);
  EXPECT_EQ(sa.CrosspromoCanvas, nullptr);
  EXPECT_EQ(sa.CrosslinksVertical, nullptr);
  EXPECT_EQ(sa.CrosslinksHorizontal, nullptr);
  EXPECT_TRUE(sa.ShowedInThisLaunch) << "once per run, across its scenes";
  EXPECT_EQ(sb.ZentorCoin, b.coin);
  EXPECT_EQ(sb.CrosslinksVertical, b.objects.vertical->gameObject());

  // The promoted run ends; the quiet one opens its panel and pays for its own pictures only.
  a.reset();
  b.coin->OpenCrosslinksPanel();
  ASSERT_TRUE(b.Settle());
  EXPECT_GT(PicturesShown(*b.objects.vertical), 0u);
  EXPECT_EQ(PictureMemoryUsed(b.eng.services), PicturesShown(*b.objects.vertical));
  EXPECT_FALSE(sb.ShowedInThisLaunch);
}

/// Takes picture turns in more routines than may download at once, and holds them.
class TurnHolder : public engine::ComponentT<TurnHolder> {
 public:
  int routines = kPicturesInFlight + 2;
  int holding = 0;
  void Start() override {
    for (int i = 0; i < routines; ++i) tweens().Start(Hold(), gameObject()->LifeToken());
  }

 private:
  engine::Routine Hold() {
    PictureTurn turn{services()};
    co_await turn;
    ++holding;
    engine::WaitSeconds forever{1e6f};
    co_await forever;
  }
};

TEST(RunStateTest, AnEngineGoneWithTurnsHeldAndWaitingTouchesNoFreedState) {
  // The routines' frames outlive the registry (they go with the timeline): their turns must find
  // their run gone and give nothing back. The address sanitizer build sees any touch.
  engine::Engine other;
  auto eng = std::make_unique<engine::Engine>();
  TurnHolder* holder = nullptr;
  eng->RegisterScene("Turns", [&](engine::Scene& s) { holder = s.root()->AddChild("Holder")->AddComponent<TurnHolder>(); });
  eng->LoadScene(0);
  eng->Frame(1.0 / 60.0);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->holding, kPicturesInFlight);
  EXPECT_EQ(PicturesInFlight(eng->services), kPicturesInFlight);
  EXPECT_EQ(PicturesWaiting(eng->services), 2u);
  EXPECT_EQ(PicturesInFlight(other.services), 0) << "the turns are the run's";
  EXPECT_EQ(PicturesWaiting(other.services), 0u);
  eng.reset();
  EXPECT_EQ(PicturesInFlight(other.services), 0);
}

}  // namespace
