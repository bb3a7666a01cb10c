// The play screen in a landscape window: the same objects arranged for the width, and back as
// built when the window is portrait again.
#include <gtest/gtest.h>

#include "game/board/view/card_template_controller.hpp"
#include "screens_support.hpp"

namespace screens_test {
namespace {

engine::Rect World(Game& g, std::string_view name) { return g.Find(name)->WorldRect(); }

bool Inside(const engine::Rect& r, engine::Vec2 shown) {
  return std::fabs(r.x) + r.w / 2 <= shown.x / 2 + 0.5f && std::fabs(r.y) + r.h / 2 <= shown.y / 2 + 0.5f;
}

bool Apart(const engine::Rect& a, const engine::Rect& b) {
  return std::fabs(a.x - b.x) * 2 >= a.w + b.w || std::fabs(a.y - b.y) * 2 >= a.h + b.h;
}

// The cards' extent on the canvas, the largest card's height with it.
struct Cards {
  engine::Rect box;
  float cardH = 0;
};
Cards Table(Game& g) {
  Cards c;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (auto* card : g.play->ListCardCanClick) {
    const engine::Rect r = card->gameObject()->WorldRect();
    x0 = std::min(x0, r.x - r.w / 2), x1 = std::max(x1, r.x + r.w / 2);
    y0 = std::min(y0, r.y - r.h / 2), y1 = std::max(y1, r.y + r.h / 2);
    c.cardH = std::max(c.cardH, r.h);
  }
  c.box = {(x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0};
  return c;
}

TEST(Layout, ALandscapeWindowPutsTheBandsBesideALargerTable) {
  Game g(TipSeen, 5);
  const char* const controls[] = {"PauseButton", "SettingButton", "LevelCaption", "Clock", "ScoreBar",
                                  "Undo",        "Hint",          "Shuffle", "HightLightButton"};
  std::vector<engine::Rect> built;
  for (const char* c : controls) built.push_back(World(g, c));
  const Cards portrait = Table(g);
  ASSERT_GT(portrait.cardH, 0);

  // 1366 x 768 shows 2277 x 1280 canvas units.
  const engine::Vec2 wide{2277, 1280};
  g.eng.scene()->visibleSize = wide;
  g.Run(0.1);
  const Cards landscape = Table(g);
  EXPECT_GE(landscape.cardH, portrait.cardH * 1.3f) << "the table takes the height the bands gave up";
  EXPECT_TRUE(Inside(landscape.box, {wide.x, wide.y})) << "the whole table is on screen";
  for (const char* c : controls) {
    SCOPED_TRACE(c);
    const engine::Rect r = World(g, c);
    EXPECT_TRUE(Inside(r, wide));
    EXPECT_TRUE(Apart(r, landscape.box)) << "a control over the table";
    EXPECT_GT(std::fabs(r.x), 360.0f) << "beside the canvas's middle strip";
  }
  EXPECT_LT(World(g, "Clock").x, 0);
  EXPECT_GT(World(g, "Undo").x, 0);
  // The aids still work where they now stand: a tap there reaches them.
  const engine::Rect pause = World(g, "PauseButton");
  EXPECT_NE(g.eng.scene()->TapTargetAt({pause.x, pause.y}), nullptr);
  g.Tap("PauseButton");
  EXPECT_TRUE(g.Active("Pause"));
  g.Tap("Resume");

  // Portrait again: everything where it was built.
  g.eng.scene()->visibleSize = {720, 1280};
  g.Run(0.1);
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    const engine::Rect r = World(g, controls[i]);
    EXPECT_FLOAT_EQ(r.x, built[i].x) << controls[i];
    EXPECT_FLOAT_EQ(r.y, built[i].y) << controls[i];
  }
  EXPECT_FLOAT_EQ(Table(g).cardH, portrait.cardH);
}

}  // namespace
}  // namespace screens_test
