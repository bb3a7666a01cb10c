// The shared widget builders: fixed texts keep their keys, buttons take taps through the hit
// test, and an open dialog keeps every tap away from the screen below it.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/widgets.hpp"

namespace {

using namespace engine;
using namespace engine::widgets;

// Runs one scene in an engine for the widget tests. A test sets build first, then calls Load,
// which runs it; an empty build would throw std::bad_function_call. The registered callback holds
// this, so a Canvas must stay where it was constructed.
struct Canvas {
  Canvas() {
    eng.RegisterScene("Test", [this](Scene& s) { build(s); });
  }
  void Load() {
    eng.LoadScene(0);
    eng.Frame(1.0 / 60.0);
  }
  // Runs a frame after the tap so that its effects are in place when the test looks.
  void Tap(Vec2 p) {
    eng.TapAt(p);
    eng.Frame(1.0 / 60.0);
  }
  std::function<void(Scene&)> build;
  Engine eng;
};

TEST(Widgets, LabelsKeepTheirKeyAndRunTimeTextsHaveNone) {
  Canvas c;
  Text *label = nullptr, *number = nullptr;
  c.build = [&](Scene& s) {
    label = AddLabel(s.root(), "Title", {0, 0}, {200, 40}, {"PLAY", "Play"});
    number = AddText(s.root(), "Score", {0, 100}, {200, 40}, "1840");
  };
  c.Load();
  EXPECT_EQ(label->text, "Play");
  ASSERT_NE(label->gameObject()->GetComponent<TextKey>(), nullptr);
  EXPECT_EQ(label->gameObject()->GetComponent<TextKey>()->key, "PLAY");
  EXPECT_EQ(number->gameObject()->GetComponent<TextKey>(), nullptr);
}

TEST(Widgets, AnOpenDialogTakesTheTapsOfTheScreenBelowAndItsOwnButtonsWork) {
  Canvas c;
  int screenTaps = 0, dialogTaps = 0;
  Dialog d;
  c.build = [&](Scene& s) {
    AddPillButton(s.root(), "Below", {0, 0}, {256, 96}, "green", {"OK", "OK"}, [&] { ++screenTaps; });
    d = AddDialog(s.root(), "Ask", "art/panel_small.svg", {600, 412}, {"QUIT", "Quit?"});
    AddPillButton(d.panel, "Yes", {0, -100}, {256, 96}, "green", {"YES", "Yes"}, [&] { ++dialogTaps; });
  };
  c.Load();
  EXPECT_FALSE(d.root->activeSelf());
  c.Tap({0, 0});
  EXPECT_EQ(screenTaps, 1);
  d.root->SetActive(true);
  c.Tap({0, 0});   // on the panel, over the screen's button
  // 600 is far outside the panel, whose half height is 206, so this tap checks the area around it.
  c.Tap({0, 600});  // on the shade
  EXPECT_EQ(screenTaps, 1);
  // Gives y = -70, which is 30 from the centre of the dialog's button and inside its half height
  // of 48. The button on the screen below ends at -48, so it is not under this point.
  c.Tap({0, 30 - 100});
  EXPECT_EQ(dialogTaps, 1);
}

TEST(Widgets, ATwoStateButtonShowsOneOfItsPicturesAtATime) {
  Canvas c;
  TwoStateButton t;
  c.build = [&](Scene& s) {
    t = AddTwoStateButton(s.root(), "Music", {0, 0}, 100, "blue", "art/icon_music_on.svg", "art/icon_music_off.svg");
    // The handler supplied here does the switching. The second line reads the state that the first
    // has just changed: on goes from true to false, then off becomes true. Swapping the lines
    // would leave both pictures in the same state.
    t.button->onClick.push_back([&] {
      t.on->SetActive(!t.on->activeSelf());
      t.off->SetActive(!t.on->activeSelf());
    });
  };
  c.Load();
  EXPECT_TRUE(t.on->activeSelf());
  EXPECT_FALSE(t.off->activeSelf());
  c.Tap({0, 0});
  EXPECT_FALSE(t.on->activeSelf());
  EXPECT_TRUE(t.off->activeSelf());
}

}  // namespace
