// The package in the game scene: the coin on the home screen, the back key over the panel, the
// coin hidden once play begins.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Localisation/Localisation.hpp"
#include "promo_fixture.hpp"
#include "scenes/game_scenes.hpp"
#include "test_support.hpp"

namespace {

using namespace Crosspromo;

using test_support::ReadAsset;

struct GameSceneTest : ::testing::Test {
  engine::MemoryPreferenceStore store;
  engine::Random rng{5};
  engine::NullAudioDevice audio;
  engine::HelperHttp http{http_test::HelperOptions(2000)};
  test_support::LogCapture log;
  engine::Engine eng;

  void SetUp() override {
    localisation::Localisation::Reset();
    Crosspromo::Deployment d;
    d.serverUrl = "http://127.0.0.1:9/";  // nothing listens: the panel says so
    Main::ResetForNewProcess(d);
    eng.services.prefs = &store;
    eng.services.random = &rng;
    eng.services.cosmetic = &rng;
    eng.services.audio = &audio;
    eng.services.http = &http;
    eng.services.readResource = ReadAsset;
    scenes::RegisterGameScenes(eng, {});
    eng.LoadScene(0);
    eng.RunFor(4.1);  // the start-up overlay, then home
  }
  void TearDown() override { localisation::Localisation::Reset(); }
  bool Active(const char* name) {
    engine::GameObject* o = eng.scene()->Find(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(GameSceneTest, CoinOnHomeOpensThePanelAndBackClosesItBeforeAskingToQuit) {
  ASSERT_TRUE(Main::ZentorCoin) << "the coin starts once home is in view";
  EXPECT_TRUE(Active("CrossPromoCoin"));
  // Its place for the push window's flight is where it is seen: on home, not where home was parked.
  const engine::Vec2 seen = WorldToScreen(*Main::ZentorCoin, Main::ZentorCoin->gameObject()->WorldPosition());
  EXPECT_EQ(Main::ZentorCoinScreenPosition, seen);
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
