#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

using namespace engine;

namespace {

struct InputTest : ::testing::Test {
  Engine eng;
  std::vector<std::string> taps;

  GameObject* MakeButton(GameObject* parent, const std::string& name, Rect r) {
    GameObject* o = parent->AddChild(name);
    o->localPosition = {r.x, r.y};
    o->size = {r.w, r.h};
    o->AddComponent<Image>();
    o->AddComponent<Button>()->onClick.push_back([this, name] { taps.push_back(name); });
    return o;
  }
  void SetUp() override {
    eng.RegisterScene("s", [](Scene&) {});
    eng.LoadScene(0);
  }
  void Tap(Vec2 p) {
    eng.TapAt(p);
    eng.Frame(1.0 / 60);
  }
};

}  // namespace

TEST_F(InputTest, TapReachesTopmostObjectThatCatchesTaps) {
  GameObject* root = eng.scene()->root();
  MakeButton(root, "below", {0, 0, 200, 200});
  MakeButton(root, "above", {50, 0, 100, 100});
  // A later image that lets taps through does not hide the button under it.
  GameObject* glass = root->AddChild("glass");
  glass->size = {400, 400};
  glass->AddComponent<Image>()->raycastTarget = false;

  Tap({60, 0});
  Tap({-80, 0});
  Tap({500, 500});  // nothing there
  EXPECT_EQ(taps, (std::vector<std::string>{"above", "below"}));

  glass->GetComponent<Image>()->raycastTarget = true;  // now it catches, and has no handler
  Tap({60, 0});
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(InputTest, TouchSwitchDecidesNotOpacity) {
  GameObject* root = eng.scene()->root();
  MakeButton(root, "under", {0, 0, 300, 300});
  GameObject* dialog = root->AddChild("dialog");
  auto* group = dialog->AddComponent<PanelGroup>();
  MakeButton(dialog, "inside", {0, 0, 100, 100});

  group->alpha = 0.0f;  // invisible but touches on: still takes the tap
  Tap({0, 0});
  group->alpha = 1.0f;
  group->blocksRaycasts = false;  // visible but touches off: the tap goes to what lies below
  Tap({0, 0});
  EXPECT_EQ(taps, (std::vector<std::string>{"inside", "under"}));
}

TEST_F(InputTest, InactiveScaledAwayAndNonInteractableTargets) {
  GameObject* root = eng.scene()->root();
  MakeButton(root, "base", {0, 0, 300, 300});
  GameObject* a = MakeButton(root, "a", {0, 0, 100, 100});
  a->SetActive(false);
  Tap({0, 0});
  a->SetActive(true);
  a->localScale = {0, 0};  // a card shrunk to nothing is gone
  Tap({0, 0});
  a->localScale = {1, 1};
  a->GetComponent<Button>()->interactable = false;  // swallows the tap, does nothing
  Tap({0, 0});
  EXPECT_EQ(taps, (std::vector<std::string>{"base", "base"}));
}

TEST_F(InputTest, DragGoesToTheScrollViewAndCancelsTheTap) {
  GameObject* root = eng.scene()->root();
  GameObject* view = root->AddChild("view");
  view->size = {720, 400};
  view->AddComponent<Image>();
  auto* scroll = view->AddComponent<ScrollView>();
  GameObject* content = view->AddChild("content");
  scroll->content = content;
  MakeButton(content, "level1", {0, 0, 100, 100});
  float dragged = 0;
  int ended = 0;
  scroll->onDrag = [&](Vec2, Vec2 d) { dragged += d.x; };
  scroll->onEndDrag = [&](Vec2) { ++ended; };

  eng.PushPointerDown({0, 0});
  eng.PushPointerMove({-5, 0});  // below the threshold: still a tap
  eng.PushPointerMove({-100, 0});
  eng.PushPointerUp({-100, 0});
  eng.Frame(1.0 / 60);
  EXPECT_TRUE(taps.empty());
  EXPECT_FLOAT_EQ(dragged, -100);
  EXPECT_FLOAT_EQ(content->localPosition.x, -100);
  EXPECT_EQ(ended, 1);

  content->localPosition.x = 0;
  Tap({0, 0});
  EXPECT_EQ(taps, (std::vector<std::string>{"level1"}));
}

TEST_F(InputTest, BackKeyIsSeenForOneFrame) {
  eng.PushBackKey();
  eng.Frame(1.0 / 60);
  EXPECT_TRUE(eng.BackKeyDown());
  eng.Frame(1.0 / 60);
  EXPECT_FALSE(eng.BackKeyDown());
}

TEST_F(InputTest, AWindowThatClipsTakesTheTapsOfWhatItCutsAway) {
  GameObject* root = eng.scene()->root();
  MakeButton(root, "under", {0, 0, 400, 400});
  GameObject* window = root->AddChild("window");
  window->size = {200, 100};
  window->AddComponent<ClipRect>();
  MakeButton(window, "row", {0, 0, 300, 300});  // sticks out of its window on every side
  Tap({0, 0});
  Tap({0, 120});    // above the window: the row is cut away there
  Tap({120, 0});    // beside it
  EXPECT_EQ(taps, (std::vector<std::string>{"row", "under", "under"}));
}
