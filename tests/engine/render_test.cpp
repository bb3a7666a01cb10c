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
