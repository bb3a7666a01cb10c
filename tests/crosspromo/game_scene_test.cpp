// The package in the game scene: the coin on the home screen, the back key over the panel, the
// coin hidden once play begins.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iterator>

#include "engine/navigation.hpp"
#include "engine/render.hpp"
#include "promo_fixture.hpp"
#include "scenes/game_scenes.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace {

using namespace Crosspromo;

struct GameSceneTest : ::testing::Test {
  engine::http::HelperHttp http{http_test::HelperOptions(2000)};
  test_support::LogCapture log;
  test_support::WholeGame game{test_support::Seeded(5)};
  engine::Engine& eng = game.eng;

  void SetUp() override {
    Crosspromo::Deployment d;
    d.serverUrl = "http://127.0.0.1:9/";  // nothing listens: the panel says so
    Main::Deploy(eng.services, std::move(d));
    eng.services.http = &http;
    game.Load();
    eng.RunFor(4.1);  // the start-up overlay, then home
  }
  bool Active(const char* name) {
    engine::GameObject* o = eng.scene()->Find(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(GameSceneTest, CoinOnHomeOpensThePanelAndBackClosesItBeforeAskingToQuit) {
  ASSERT_TRUE(Main::ZentorCoin()) << "the coin starts once home is in view";
  EXPECT_TRUE(Active("CrossPromoCoin"));
  // Its place for the push window's flight is where it is seen: on home, not where home was parked.
  const engine::Vec2 seen = WorldToScreen(*Main::ZentorCoin(), Main::ZentorCoin()->gameObject()->WorldPosition());
  EXPECT_EQ(Main::ZentorCoinScreenPosition(), seen);
  EXPECT_LT(seen.x, 720.0f);
  ASSERT_NE(eng.Tap("CrossPromoCoin"), nullptr);
  eng.Frame(1.0 / 60.0);
  EXPECT_TRUE(Active("CrossLinksVertical"));
  eng.PushBackKey();
  eng.Frame(1.0 / 60.0);
  EXPECT_FALSE(Active("CrossLinksVertical"));
  EXPECT_FALSE(Active("QuitGame"));
  eng.PushBackKey();
  eng.Frame(1.0 / 60.0);
  EXPECT_TRUE(Active("QuitGame"));
}

TEST_F(GameSceneTest, CoinGoesWithPlayAndComesBackWithHome) {
  ASSERT_NE(eng.Tap("PlayButton"), nullptr);
  eng.Frame(1.0 / 60.0);
  EXPECT_FALSE(Active("CrossPromoCoin")) << "the home screen hides its cross-promotion object at play";
  eng.RunFor(4.0);  // the waits, then the level select
  EXPECT_FALSE(Active("CrossPromoCoin"));
  eng.PushBackKey();  // back to home
  eng.RunFor(5.0);
  ASSERT_EQ(eng.scene()->Find("Home")->localPosition, (engine::Vec2{0, 0}));
  EXPECT_TRUE(Active("CrossPromoCoin"));
}

}  // namespace

namespace {

// The game scene with the promo server's sample feeds: a campaign is chosen at start.
struct PushInGameTest : ::testing::Test {
  promo_test::SampleFolder folder;
  http_test::ServerFixture server;
  engine::http::HelperHttp http{http_test::HelperOptions(4000)};
  test_support::LogCapture log;
  test_support::WholeGame game{test_support::Seeded(5)};
  engine::Engine& eng = game.eng;

  void SetUp() override {
    std::filesystem::remove_all(server.dir.path());
    std::filesystem::copy(folder.dir.path(), server.dir.path(), std::filesystem::copy_options::recursive);
    server.Start({});
    Crosspromo::Deployment d;
    d.serverUrl = server.base;
    Main::Deploy(eng.services, std::move(d));
    eng.services.http = &http;
    game.Load();
  }
  engine::GameObject* Window() { return eng.scene()->Find("PushPanel"); }
  bool Shown() { return Window() && Window()->activeInHierarchy(); }
  // One frame; the window never shows its title's key.
  void Step() {
    eng.Frame(1.0 / 60.0);
    if (Shown()) {
      EXPECT_NE(Window()->FindDeep("Title")->GetComponent<engine::Text>()->text, "CrossPromoNewGame");
    }
  }
};

}  // namespace

TEST_F(PushInGameTest, TheWindowWaitsForHomeTakesEveryTapAndShrinksItsTextsOnTheWay) {
  // The feed arrives while the loading overlay still runs: the window waits.
  while (!Main::ShowedInThisLaunch() && eng.Now() < 3.5) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Main::ShowedInThisLaunch()) << "the feed came after the overlay: nothing to see here";
  const engine::Navigation& nav = eng.scene()->navigation();
  EXPECT_TRUE(nav.InTransition());
  EXPECT_FALSE(Shown());
  while (eng.Now() < 4.3) Step();
  ASSERT_TRUE(nav.Showing("Home"));
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(nav.IsOpen("Push"));
  EXPECT_EQ(Window()->FindDeep("AppName")->GetComponent<engine::Text>()->text, "Tile Garden");

  // A tap beside it, on the home screen's settings button, does nothing.
  ASSERT_NE(eng.Tap("SettingButtonHome"), nullptr);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FALSE(nav.IsOpen("Settings"));
  EXPECT_TRUE(Shown());

  // On its way to the coin its texts shrink with it and keep inside their boxes.
  const engine::Rect close = Window()->FindDeep("Close")->WorldRect();
  eng.TapAt({close.x, close.y});
  for (int i = 0; i < 11; ++i) Step();
  ASSERT_TRUE(Shown());
  const engine::Text* name = Window()->FindDeep("AppName")->GetComponent<engine::Text>();
  bool seen = false;
  for (const engine::DrawItem& d : engine::BuildDrawList(*eng.scene())) {
    if (d.text != name) continue;
    seen = true;
    EXPECT_LT(d.scale, 0.6f);
    EXPECT_GT(d.scale, 0.3f);
    ASSERT_TRUE(d.clipped);
    EXPECT_LE(d.clip.w, d.rect.w + 0.01f);
  }
  EXPECT_TRUE(seen);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(nav.IsOpen("Push"));
}
