// The back key in the game scene: one action per press, by the screen and dialog in front.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "scenes/game_scenes.hpp"
#include "startup/android_buuton.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace {

// Runs the game scene on an in-memory store with a silent audio device, presses the back key
// through the engine and checks what that one press opened or closed. Start has to come first in
// every test, since the other helpers look things up in the loaded scene. Back and Tap each run a
// single frame after the input, so its effect can be checked at once. Dialogs are judged by
// whether they are active, and whole screens by the opacity of their panel group.
constexpr double kFrame = 1.0 / 60.0;

class BackKeyTest : public ::testing::Test, public test_support::WholeGame {
 protected:
  BackKeyTest() : WholeGame(test_support::Seeded(9)) {}
  void Start(std::optional<int> level = std::nullopt) {
    config.startLevel = level;
    WholeGame::Start();
  }

  void Back() {
    eng.PushBackKey();
    eng.Frame(kFrame);
  }
  void Tap(const char* name) {
    // A fatal assertion in a helper leaves only the helper: the test goes on after a failed tap,
    // and its later checks may fail as a consequence.
    ASSERT_NE(eng.Tap(name), nullptr) << name;
    eng.Frame(kFrame);
  }
  // A name that is not in the scene counts as inactive, just like a hidden object.
  bool Active(const char* name) {
    engine::GameObject* o = eng.scene()->Find(name);
    return o && o->activeInHierarchy();
  }
  float Opacity(const char* screen) {
    return eng.scene()->Find(screen)->GetComponent<engine::PanelGroup>()->alpha;
  }
  game::board::view::PlayGameController* Play() {
    return eng.scene()->Find("PlayGame")->GetComponent<game::board::view::PlayGameController>();
  }

  test_support::LogCapture log;
};

TEST_F(BackKeyTest, OnHomeItOpensAndClosesTheQuitQuestion) {
  Start();
  eng.RunFor(4.05);  // the start-up overlay, then home
  ASSERT_EQ(Opacity("Home"), 1.0f);
  ASSERT_FALSE(Active("QuitGame"));
  Back();
  EXPECT_TRUE(Active("QuitGame"));
  Back();
  EXPECT_FALSE(Active("QuitGame"));
  Back();
  EXPECT_TRUE(Active("QuitGame")) << "a second round opens it again";
  EXPECT_FALSE(eng.quitRequested()) << "Back never leaves the game by itself";
}

TEST_F(BackKeyTest, OnHomeThePanelInFrontClosesFirst) {
  Start();
  eng.RunFor(4.05);
  auto* back = eng.scene()->Find("AndroidBuuton")->GetComponent<startup::AndroidBuuton>();
  engine::GameObject* panel = eng.scene()->root()->AddChild("MoreGamesPanel");
  // The layer's close action only hides the panel, so the same object can be shown again later in
  // the test.
  engine::MarkLayer(panel, "MoreGames", [panel] { panel->SetActive(false); });
  back->cross = panel;
  Back();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(Active("QuitGame")) << "one press, one action";
  Back();
  EXPECT_TRUE(Active("QuitGame"));
  // Two things are now open at once. The press must close the panel and leave the question beneath
  // it open.
  panel->SetActive(true);  // the panel over the open question
  Back();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(Active("QuitGame"));
}

TEST_F(BackKeyTest, OnTheLevelSelectItGoesHome) {
  Start();
  eng.RunFor(4.05);
  Tap("PlayButton");
  // Lets the change from home to the level select finish, so that one is fully opaque and the
  // other fully clear before the press.
  eng.RunFor(3.05);
  ASSERT_EQ(Opacity("Level"), 1.0f);
  ASSERT_EQ(Opacity("Home"), 0.0f);
  Back();
  EXPECT_EQ(Opacity("Home"), 1.0f);
  EXPECT_EQ(Opacity("Level"), 0.0f);
  EXPECT_FALSE(Active("QuitGame")) << "one press, one action";
}

TEST_F(BackKeyTest, DuringPlayItClosesTheDialogInFrontOrPauses) {
  store.SetString("TIP_DATA", "FALSE");  // no tip page at the level's start
  Start(3);
  ASSERT_EQ(Opacity("PlayGame"), 1.0f);
  ASSERT_FALSE(Active("Tip"));

  // None in front: the pause dialog opens; Back again resumes the game.
  Back();
  EXPECT_TRUE(Active("Pause"));
  // The status is checked along with the dialog, because a visible dialog over a running clock
  // would be wrong too.
  EXPECT_EQ(Play()->CurrentStatus(), game::board::GameStatus::Pause);
  Back();
  EXPECT_FALSE(Active("Pause"));
  EXPECT_EQ(Play()->CurrentStatus(), game::board::GameStatus::Normal);

  // The settings dialog over the table closes as its button does: the game resumes.
  Tap("SettingButton");
  ASSERT_TRUE(Active("Setting"));
  Back();
  EXPECT_FALSE(Active("Setting"));
  EXPECT_FALSE(Active("Pause")) << "one press, one action";
  EXPECT_EQ(Play()->CurrentStatus(), game::board::GameStatus::Normal);

  // The tip page too.
  eng.scene()->Find("Tip")->SetActive(true);
  // The page was switched on directly rather than by the game, so closing it must not depend on
  // how it was opened.
  Back();
  EXPECT_FALSE(Active("Tip"));
  EXPECT_FALSE(Active("Pause"));
}

TEST_F(BackKeyTest, MidTransitionItDoesNothing) {
  Start();
  eng.Frame(kFrame);
  // The start-up overlay is running: home is not yet showing, nor is the play screen.
  auto* home = eng.scene()->Find("Home")->GetComponent<engine::PanelGroup>();
  // Halfway between hidden at 0 and shown at 1, so no screen counts as the one in front.
  home->alpha = 0.5f;
  Back();
  EXPECT_FALSE(Active("QuitGame"));
  EXPECT_FALSE(Active("Pause"));
  EXPECT_EQ(home->alpha, 0.5f) << "not taken for the level select's Back either";
}

}  // namespace
