// The coin's states and spin-down, and the push window's closing flight into it.
#include <gtest/gtest.h>

#include "promo_fixture.hpp"

namespace {

using namespace Crosspromo;
using promo_test::GameRun;
using promo_test::RunOptions;

struct CoinTest : ::testing::Test {
  engine::MemoryPreferenceStore prefs;
  test_support::LogCapture log;
  // No server at all: the package must still run (and the panel says so).
  const std::string nowhere = "http://127.0.0.1:9/";
  static RunOptions Options(int w = 720, int h = 1280, bool coin = true) {
    RunOptions o;
    o.settings.crossPromoEnabled = false;
    o.screenW = w;
    o.screenH = h;
    o.coin = coin;
    return o;
  }
  /// Speeds seen at the start of each 0.2 s of game time.
  static std::vector<float> SpeedsOver(GameRun& run, Coin* coin, int steps) {
    std::vector<float> out;
    for (int i = 0; i < steps; ++i) {
      out.push_back(coin->speed());
      run.eng.RunFor(0.2);
    }
    return out;
  }
};

TEST_F(CoinTest, StateTable) {
  GameRun run(nowhere, prefs, Options());
  Coin* coin = run.coin;
  run.eng.Frame(1.0 / 60.0);
  ASSERT_EQ(Main::ZentorCoin(), coin);
  EXPECT_EQ(coin->CurrentState, CoinState::Idle);

  coin->OpenCrosslinksPanel();
  EXPECT_EQ(coin->CurrentState, CoinState::OpenPanel);
  EXPECT_TRUE(Main::CrosslinksVertical()->activeSelf());
  run.objects.vertical->ClosePanel();
  coin->OpenCrosslinksPanel();  // during the spin-down: ignored
  coin->SetZeroSpeed();         // ignored too
  EXPECT_FALSE(Main::CrosslinksVertical()->activeSelf());
  EXPECT_EQ(SpeedsOver(run, coin, 5), (std::vector<float>{5, 4, 3, 2, 1}));
  EXPECT_EQ(coin->CurrentState, CoinState::Idle);
  coin->OpenCrosslinksPanel();  // idle again: opens (shows) the panel again
  EXPECT_TRUE(Main::CrosslinksVertical()->activeSelf());
  run.eng.RunFor(1.0);

  coin->CurrentState = CoinState::QuickTurn;  // what the end of the push window's flight does
  EXPECT_EQ(coin->speed(), 1.0f);
  run.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(coin->CurrentState, CoinState::TurnDown);
  EXPECT_EQ(SpeedsOver(run, coin, 5), (std::vector<float>{5, 4, 3, 2, 1}));
  EXPECT_EQ(coin->CurrentState, CoinState::Idle);
}

TEST_F(CoinTest, PauseLastsTenSecondsAndATapDuringItStillOpensThePanel) {
  GameRun run(nowhere, prefs, Options());
  Coin* coin = run.coin;
  run.eng.Frame(1.0 / 60.0);
  coin->SetZeroSpeed();
  EXPECT_EQ(coin->speed(), 0.0f);
  EXPECT_EQ(coin->CurrentState, CoinState::Idle);
  run.eng.RunFor(5.0);
  coin->OpenCrosslinksPanel();
  EXPECT_EQ(coin->speed(), 5.0f);
  run.eng.RunFor(1.0);
  EXPECT_EQ(coin->speed(), 1.0f);
  EXPECT_EQ(coin->CurrentState, CoinState::Idle);
  coin->animation->speed = 3;  // whatever it is by then, the pause's end sets 1
  run.eng.RunFor(4.1);
  EXPECT_EQ(coin->speed(), 1.0f);
}

TEST_F(CoinTest, OrientationPicksThePanelVariant) {
  for (auto [w, h, horizontal] : {std::tuple{720, 1280, false}, std::tuple{1280, 720, true}, std::tuple{800, 800, false}}) {
    GameRun run(nowhere, prefs, Options(w, h));
    run.eng.Frame(1.0 / 60.0);
    run.coin->OpenCrosslinksPanel();
    EXPECT_EQ(Main::CrosslinksHorizontal()->activeSelf(), horizontal) << w << "x" << h;
    EXPECT_EQ(Main::CrosslinksVertical()->activeSelf(), !horizontal) << w << "x" << h;
  }
}

TEST_F(CoinTest, WithoutAServerThePanelShowsNoConnection) {
  GameRun run(nowhere, prefs, Options());
  run.eng.Frame(1.0 / 60.0);
  run.eng.Tap("CrossPromoCoin");
  run.eng.Frame(1.0 / 60.0);
  ASSERT_TRUE(run.Settle());
  EXPECT_TRUE(run.objects.vertical->NoConnection->activeSelf());
  EXPECT_FALSE(run.objects.vertical->LoadingAnimation->activeSelf());
}

TEST_F(CoinTest, TheCoinTurnsOnlyTwelveTimesASecond) {
  GameRun run(nowhere, prefs, Options());
  run.eng.Frame(1.0 / 60.0);
  const float before = run.coin->animation->phase();
  run.eng.RunFor(1.0);
  EXPECT_NEAR(run.coin->animation->phase() - before, 0.5f, 0.03f);  // half a turn a second
  // Between its steps nothing is due: the window may sleep until the next one.
  const auto wake = run.eng.NextWakeIn();
  ASSERT_TRUE(wake);
  EXPECT_GT(*wake, 0.0);
  EXPECT_LE(*wake, CoinSpin::kStep + 1e-6);
}

/// The window's path: position and scale before each frame of the flight.
struct Flight {
  std::vector<engine::Vec2> positions;
  std::vector<float> scales;
  int frames = 0;
  bool destroyed = false;
};

Flight Fly(GameRun& run) {
  PushPanel* w = run.objects.pushWindow;
  w->gameObject()->SetActive(true);
  run.eng.Frame(1.0 / 60.0);
  engine::GameObject* obj = w->gameObject();
  auto life = obj->LifeToken();
  w->CloseWindow();
  Flight f;
  while (!life.expired() && f.frames < 40) {
    f.positions.push_back(obj->localPosition);
    f.scales.push_back(obj->localScale.x);
    run.eng.Frame(1.0 / 60.0);
    ++f.frames;
  }
  f.destroyed = life.expired();
  return f;
}

TEST_F(CoinTest, ClosingFlightGoesNinetyFivePercentToTheCoinInTwentyFramesThenTheCoinSpins) {
  GameRun run(nowhere, prefs, Options());
  run.eng.Frame(1.0 / 60.0);
  const engine::Vec2 start = run.objects.pushWindow->gameObject()->localPosition;
  const engine::Vec2 coin = run.coin->gameObject()->WorldPosition();  // the canvas fills the screen
  EXPECT_EQ(Main::ZentorCoinScreenPosition(), (engine::Vec2{360 - 270, 640 - 540}));
  Flight f = Fly(run);
  ASSERT_TRUE(f.destroyed);
  EXPECT_EQ(f.frames, 20);
  // Step k (the first taken at the tap) is at progress 0.05 k and has taken 0.05 (k + 1) off the scale.
  for (int k = 0; k < 20; ++k) {
    EXPECT_NEAR(f.positions[k].x, start.x + (coin.x - start.x) * 0.05f * k, 0.01f) << k;
    EXPECT_NEAR(f.positions[k].y, start.y + (coin.y - start.y) * 0.05f * k, 0.01f) << k;
    EXPECT_NEAR(f.scales[k], 1.0f - 0.05f * (k + 1), 1e-4) << k;
  }
  EXPECT_EQ(run.coin->CurrentState, CoinState::QuickTurn);
  run.eng.Frame(1.0 / 60.0);
  EXPECT_EQ(run.coin->CurrentState, CoinState::TurnDown);
  EXPECT_EQ(run.coin->speed(), 5.0f);
  run.eng.RunFor(0.85);
  EXPECT_EQ(run.coin->CurrentState, CoinState::Idle);
}

TEST_F(CoinTest, WithoutACoinTheWindowShrinksInPlaceForTwentyFrames) {
  GameRun run(nowhere, prefs, Options(720, 1280, false));
  run.eng.Frame(1.0 / 60.0);
  const engine::Vec2 start = run.objects.pushWindow->gameObject()->localPosition;
  Flight f = Fly(run);
  ASSERT_TRUE(f.destroyed);
  EXPECT_EQ(f.frames, 20);
  for (const auto& p : f.positions) EXPECT_EQ(p, start);
}

}  // namespace
