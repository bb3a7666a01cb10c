#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render.hpp"

using namespace engine;

TEST(DrawList, GroupOpacityMultipliesAndHiddenThingsAreLeftOut) {
  Scene s("s");
  GameObject* panel = s.root()->AddChild("panel");
  panel->AddComponent<PanelGroup>()->alpha = 0.5f;
  GameObject* img = panel->AddChild("img");
  img->size = {10, 10};
  img->AddComponent<Image>()->color = {1, 1, 1, 0.8f};
  GameObject* label = panel->AddChild("label");
  label->size = {100, 20};
  label->AddComponent<Text>()->text = "07 : 05";
  GameObject* gone = s.root()->AddChild("gone");
  gone->size = {10, 10};
  gone->AddComponent<Image>();
  gone->localScale = {0, 0};

  auto items = BuildDrawList(s);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
  EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);

  const auto before = Fingerprint(items);
  EXPECT_EQ(before, Fingerprint(BuildDrawList(s)));
  label->GetComponent<Text>()->text = "07 : 06";
  EXPECT_NE(before, Fingerprint(BuildDrawList(s)));
}

TEST(DrawList, AClippingWindowCutsEverythingBelowItAndTextsCarryTheirScale) {
  Scene scene("s");
  GameObject* outer = scene.root()->AddChild("outer");
  outer->size = {400, 200};
  outer->AddComponent<ClipRect>();
  GameObject* inner = outer->AddChild("inner");
  inner->localPosition = {150, 0};
  inner->size = {200, 400};
  inner->AddComponent<ClipRect>();
  GameObject* row = inner->AddChild("row");
  row->size = {500, 50};
  row->localScale = {0.5f, 0.5f};
  row->AddComponent<Image>();
  row->AddComponent<Text>()->text = "Game";
  GameObject* beside = scene.root()->AddChild("beside");
  beside->size = {10, 10};
  beside->AddComponent<Image>();
  const auto items = BuildDrawList(scene);
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(items[i].clipped);
    // Both windows at once: x from 50 to 200, y from -100 to 100.
    EXPECT_FLOAT_EQ(items[i].clip.x, 125);
    EXPECT_FLOAT_EQ(items[i].clip.w, 150);
    EXPECT_FLOAT_EQ(items[i].clip.h, 200);
  }
  EXPECT_FLOAT_EQ(items[1].scale, 0.5f);
  EXPECT_FALSE(items[2].clipped);
  // A narrower window changes what the row shows, though the row itself stays put.
  const auto before = ItemHash(items[0]);
  inner->size = {180, 400};
  const auto after = BuildDrawList(scene);
  EXPECT_FLOAT_EQ(after[0].rect.x, items[0].rect.x);
  EXPECT_NE(ItemHash(after[0]), before);
}

// A window wider than the canvas: backdrops and shades reach its edges, a page parked beside the
// canvas stays out of sight and out of reach.
TEST(DrawList, BesideTheCanvasOnlyWhatReachesTheWindowIsDrawnAndTapped) {
  Scene scene("s");
  GameObject* backdrop = scene.root()->AddChild("backdrop");
  backdrop->size = {720, 1280};
  backdrop->AddComponent<Image>()->raycastTarget = true;
  auto* fill = backdrop->AddComponent<WindowFill>();
  GameObject* page = scene.root()->AddChild("page");  // the next page of a list, parked beside
  page->localPosition = {650, 0};
  page->size = {600, 1000};
  page->AddComponent<Image>()->raycastTarget = true;
  GameObject* shade = scene.root()->AddChild("shade");
  shade->size = {720, 1280};
  shade->AddComponent<WindowFill>()->mode = WindowFill::Mode::Stretch;

  struct Case {
    Vec2 visible;
    Vec2 backdrop, shade;  ///< the sizes they take
    bool beside;           ///< the window shows more than the canvas
  };
  const Case cases[] = {
      {{720, 1280}, {720, 1280}, {720, 1280}, false},      // the canvas's own shape: as built
      {{2276, 1280}, {2276, 4046.2f}, {2276, 1280}, true},  // landscape: covered evenly, stretched
      {{720, 1600}, {900, 1600}, {720, 1600}, true},        // a tall window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visible.x);
    scene.visibleSize = c.visible;
    fill->Fit();
    shade->GetComponent<WindowFill>()->Fit();
    EXPECT_NEAR(backdrop->size.x, c.backdrop.x, 0.5f);
    EXPECT_NEAR(backdrop->size.y, c.backdrop.y, 0.5f);
    EXPECT_NEAR(shade->size.x, c.shade.x, 0.5f);
    EXPECT_NEAR(shade->size.y, c.shade.y, 0.5f);
    const auto items = BuildDrawList(scene);
    ASSERT_EQ(items.size(), 2u);  // the shade has no picture
    EXPECT_FALSE(items[0].clipped) << "the backdrop reaches the window";
    EXPECT_EQ(items[1].clipped, c.beside) << "the page is cut to the canvas";
    if (c.beside) {
      EXPECT_FLOAT_EQ(items[1].clip.w, 720);
      EXPECT_FLOAT_EQ(items[1].clip.h, 1280);
    }
    // Beside the canvas a tap finds the backdrop where it reaches, never the parked page over it;
    // on the canvas the page.
    const bool wide = c.visible.x > 720;
    EXPECT_EQ(scene.HitTest({700, 0}), wide ? backdrop : nullptr);
    EXPECT_EQ(scene.HitTest({355, 0}), page);
  }
}
