// Two whole games in one process, driven in turn: each run has its own screens' manager and its
// own sound manager, so what one player does never reaches the other's screens or speakers.
#include <gtest/gtest.h>

#include "screens_support.hpp"

namespace screens_test {
namespace {

using audio::SoundManager;

TEST(TwoRuns, EachGameHasItsOwnScreensManagerAndSoundManager) {
  Game a(TipSeen, 1);  // straight onto the play screen
  Game b(TipSeen);     // the start-up overlay towards home
  SoundManager* soundA = a.sound();
  SoundManager* soundB = b.sound();
  ASSERT_NE(a.sm, nullptr);
  ASSERT_NE(b.sm, nullptr);
  ASSERT_NE(soundA, nullptr);
  ASSERT_NE(soundB, nullptr);
  EXPECT_NE(a.sm, b.sm);
  EXPECT_NE(soundA, soundB);
  EXPECT_EQ(a.sm->gameObject()->scene(), a.eng.scene());
  EXPECT_EQ(b.sm->gameObject()->scene(), b.eng.scene());
  EXPECT_EQ(soundB->gameObject()->scene(), b.eng.scene());
  // The names reach the run of the engine in use.
  for (Game* g : {&a, &b}) {
    engine::Engine::InUseScope use(g->eng);
    EXPECT_EQ(SceneManager::instance(), g->sm);
    EXPECT_EQ(SoundManager::instance(), g->sound());
  }

  b.Run(4.05);
  ASSERT_TRUE(b.Shown(b.home));
  ASSERT_TRUE(a.Shown(a.play));

  // B's player hears a click, then switches the effects off on the home screen.
  b.Tap("QuitButton");
  b.Tap("QuitNo");
  EXPECT_EQ(b.Played("click"), 1);
  b.Tap("SoundToggle");
  EXPECT_EQ(b.store.GetInt("Sound", -1), 1);
  EXPECT_EQ(a.store.GetInt("Sound", -1), 0);
  b.Tap("QuitButton");
  b.Tap("QuitNo");
  EXPECT_EQ(b.Played("click"), 1) << "B's effects are off";

  // A's effects are still on: its pause button clicks on A's device, none on B's.
  a.Tap("PauseButton");
  EXPECT_TRUE(a.Active("Pause"));
  EXPECT_EQ(a.Played("click"), 1);
  EXPECT_EQ(b.Played("click"), 1);
  EXPECT_FLOAT_EQ(soundA->currentSound, 1.0f);

  // A leaves its table for the level select; B stays on its home screen.
  a.Tap("PauseBack");
  a.Run(1.05);
  b.Run(1.05);
  EXPECT_TRUE(a.Shown(a.select));
  EXPECT_TRUE(a.Hidden(a.play));
  EXPECT_TRUE(a.Hidden(a.loading));
  EXPECT_TRUE(b.Shown(b.home));
  EXPECT_TRUE(b.Hidden(b.select));
  EXPECT_TRUE(b.Hidden(b.play));
  EXPECT_TRUE(b.Hidden(b.loading));
  EXPECT_EQ(b.Played("click"), 1);
}

// A run that ends takes its managers with it; the other plays on with its own.
TEST(TwoRuns, OneRunEndingLeavesTheOtherItsManagers) {
  auto a = std::make_unique<Game>(TipSeen, 1);
  Game b(TipSeen, 2);
  SoundManager* soundB = b.sound();
  a.reset();
  EXPECT_EQ(b.screens(), b.sm);
  EXPECT_EQ(b.sound(), soundB);
  b.Tap("PauseButton");
  EXPECT_EQ(b.Played("click"), 1);
  b.Tap("PauseBack");
  b.Run(1.05);
  EXPECT_TRUE(b.Shown(b.select));
  EXPECT_EQ(b.select->gameObject()->scene(), b.eng.scene());
}

}  // namespace
}  // namespace screens_test
