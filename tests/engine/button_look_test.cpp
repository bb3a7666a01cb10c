// How a button answers the pointer on screen: lit under the mouse, darker while held, back to
// normal on release or when the pointer leaves, and greyed when it takes no taps. The tint
// covers the button's picture and everything drawn on it.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render.hpp"

using namespace engine;

namespace {

// Builds a scene with one working button and one that is switched off, feeds pointer events to the
// engine, and compares the colours in the draw list with the untinted colour multiplied by the
// expected tint. Events are pushed first and a Frame then lets them take effect, so each check
// follows a Frame unless it is about state read at drawing time. Both buttons add to the same tap
// counter, which shows whether a click got through. The scene's builder fills in the button
// pointers, so they are usable once SetUp has run.
class ButtonLook : public ::testing::Test {
 protected:
  void SetUp() override {
    eng.RegisterScene("s", [this](Scene& s) {
      GameObject* b = s.root()->AddChild("play");
      b->localPosition = {0, 100};
      b->size = {200, 100};
      b->AddComponent<Image>()->color = {1, 0.5f, 0, 1};
      button = b->AddComponent<Button>();
      button->onClick.push_back([this] { ++taps; });
      GameObject* label = b->AddChild("label");
      label->size = {180, 60};
      label->AddComponent<Text>()->text = "Play";
      GameObject* off = s.root()->AddChild("locked");
      off->localPosition = {0, -200};
      off->size = {200, 100};
      off->AddComponent<Image>()->color = {0, 0, 1, 1};
      locked = off->AddComponent<Button>();
      locked->interactable = false;
      locked->onClick.push_back([this] { ++taps; });
    });
    eng.LoadScene(0);
    eng.Frame(0);
  }
  // Colour of the play button's picture and of its label as drawn now.
  std::pair<Color, Color> Play() {
    // The list holds the play picture at 0, its label at 1 and the locked picture at 2. Adding
    // something drawable to the scene before any of these shifts the indices used here and in
    // Locked.
    const auto items = BuildDrawList(*eng.scene());
    return {items.at(0).color, items.at(1).color};
  }
  Color Locked() { return BuildDrawList(*eng.scene()).at(2).color; }
  static Color Times(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

  Engine eng;
  Button* button = nullptr;
  Button* locked = nullptr;
  int taps = 0;
};

// kOn is 20 and 10 away from the play button's position, well within half its size (100 and 50).
// kOff is 300 and 400 away, beyond its full size.
constexpr Vec2 kOn{20, 110};
constexpr Vec2 kOff{300, 500};
const Color kPicture{1, 0.5f, 0, 1};
// SetUp leaves the label's colour alone, so it is the default of Text.
const Color kLabel = Text{}.color;

TEST_F(ButtonLook, MousePressAndReleaseWalkThroughTheTints) {
  struct Step {
    const char* what;
    enum { Move, Down, Up, Leave, None } input;
    Vec2 at;
    Color tint;
  };
  const Color normal{1, 1, 1, 1};
  const std::vector<Step> steps = {
      {"at rest", Step::None, {}, normal},
      {"mouse over it", Step::Move, kOn, button->hoverTint},
      {"pressed", Step::Down, kOn, button->pressedTint},
      {"held and moved off", Step::Move, kOff, normal},
      {"held and back over it", Step::Move, kOn, button->pressedTint},
      {"released over it: still under the mouse", Step::Up, kOn, button->hoverTint},
      {"mouse left the window", Step::Leave, {}, normal},
  };
  // If two of these tints were equal, the steps below could not tell one state from the other.
  ASSERT_NE(button->hoverTint, normal);
  ASSERT_NE(button->pressedTint, button->hoverTint);
  std::uint64_t last = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    switch (s.input) {
      case Step::Move: eng.PushPointerMove(s.at); break;
      case Step::Down: eng.PushPointerDown(s.at); break;
      case Step::Up: eng.PushPointerUp(s.at); break;
      case Step::Leave: eng.PushPointerLeave(); break;
      case Step::None: break;
    }
    eng.Frame(1.0 / 60);
    const auto [picture, label] = Play();
    EXPECT_EQ(picture, Times(kPicture, s.tint));
    EXPECT_EQ(label, Times(kLabel, s.tint)) << "what is drawn on the button is tinted with it";
    const std::uint64_t fp = Fingerprint(BuildDrawList(*eng.scene()));
    // The first step has nothing but the initial 0 to compare with, and moves are left out of this
    // check; their colours are still compared above.
    if (s.input != Step::None && s.input != Step::Move) {
      EXPECT_NE(fp, last) << "the window must redraw";
    }
    last = fp;
  }
  // Leaving the button while held and coming back does not cancel the press, and it does not count
  // twice: the whole walk is one tap.
  EXPECT_EQ(taps, 1);
}

TEST_F(ButtonLook, ATapByFingerLeavesNoTintBehind) {
  eng.PushPointerDown(kOn);
  eng.Frame(1.0 / 60);
  EXPECT_EQ(Play().first, Times(kPicture, button->pressedTint));
  eng.PushPointerUp(kOn);
  eng.PushPointerLeave();  // what the front end sends when a finger lifts
  // Release and leave are handled in the same frame. The release must still count as a tap, while
  // the leave must win over the hover tint.
  eng.Frame(1.0 / 60);
  EXPECT_EQ(Play().first, kPicture);
  EXPECT_EQ(taps, 1);
}

TEST_F(ButtonLook, AButtonThatTakesNoTapsLooksDisabledWhateverThePointerDoes) {
  const Color greyed = Times({0, 0, 1, 1}, locked->disabledTint);
  EXPECT_LT(locked->disabledTint.a, 1.0f);
  EXPECT_EQ(Locked(), greyed);
  // The plus turns each lambda into a plain function pointer, giving all three the one type that
  // the list needs.
  for (auto push : {+[](Engine& e) { e.PushPointerMove({0, -190}); }, +[](Engine& e) { e.PushPointerDown({0, -190}); },
                    +[](Engine& e) { e.PushPointerUp({0, -190}); }}) {
    push(eng);
    eng.Frame(1.0 / 60);
    EXPECT_EQ(Locked(), greyed);
  }
  EXPECT_EQ(taps, 0);
  locked->interactable = true;
  // No Frame runs in between: the tint is worked out while drawing, from a pointer position that
  // was followed even while the button was off.
  EXPECT_EQ(Locked(), Times({0, 0, 1, 1}, locked->hoverTint)) << "turned on under the mouse";
}

TEST_F(ButtonLook, AHoveredButtonThatGoesAwayLeavesNothingLit) {
  eng.PushPointerMove(kOn);
  eng.PushPointerDown(kOn);
  eng.Frame(1.0 / 60);
  eng.scene()->Destroy(eng.scene()->Find("play"));
  eng.Frame(1.0 / 60);
  EXPECT_EQ(eng.scene()->hovered(), nullptr);
  EXPECT_EQ(eng.scene()->pressed(), nullptr);
  eng.PushPointerUp(kOn);
  eng.Frame(1.0 / 60);
  EXPECT_EQ(taps, 0);
  // What remains is the locked button's picture; the label went with its parent.
  EXPECT_EQ(BuildDrawList(*eng.scene()).size(), 1u);
}

}  // namespace
