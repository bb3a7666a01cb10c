// The play screen in a landscape window: the same objects arranged for the width, and back as
// built when the window is portrait again.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "game/board/grid.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "AdMobWrapper/admob_interstitial.hpp"
#include "ads_game.hpp"
#include "screens_support.hpp"

namespace screens_test {
namespace {

using namespace std::chrono_literals;

engine::Rect World(Game& g, std::string_view name) { return g.Find(name)->WorldRect(); }

bool Inside(const engine::Rect& r, engine::Vec2 shown) {
  return std::fabs(r.x) + r.w / 2 <= shown.x / 2 + 0.5f && std::fabs(r.y) + r.h / 2 <= shown.y / 2 + 0.5f;
}

bool Apart(const engine::Rect& a, const engine::Rect& b) {
  return std::fabs(a.x - b.x) * 2 >= a.w + b.w || std::fabs(a.y - b.y) * 2 >= a.h + b.h;
}

// The extent of the cards on the table, the largest card's height with it.
struct Cards {
  engine::Rect box;
  float cardH = 0;
};
Cards Table(Game& g) {
  Cards c;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (engine::GameObject* card : g.play->AllCard) {
    if (!card->activeInHierarchy()) continue;
    const engine::Rect r = card->WorldRect();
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

// A table laid card by card: {layer, row, column} each, two cards to a picture.
Board Laid(std::initializer_list<std::array<int, 3>> cards) {
  Board b;
  int n = 0;
  for (const auto& [layer, row, column] : cards) {
    if (static_cast<int>(b.size()) <= layer) b.resize(static_cast<std::size_t>(layer) + 1);
    CardBase c;
    c.CardLayer = layer;
    c.Position = game::board::Cell(row, column);
    c.CardIndex = n++ / 2;
    b[static_cast<std::size_t>(layer)].push_back(c);
  }
  return b;
}

// In a window of each shape the cards are as large as it allows, all inside it and clear of the
// columns beside them. The two tables reach every edge of the grid: one layer only, and four
// layers whose steps add the most height (the top layer on the top row, the bottom one on the
// bottom row).
TEST(Layout, TheTableFillsTheWindowBetweenTheColumns) {
  const Board flat = Laid({{0, 0, 0}, {0, 0, 14}, {0, 14, 0}, {0, 14, 14}, {0, 7, 4}, {0, 7, 10}});
  const Board stacked = Laid({{0, 14, 0}, {0, 14, 14}, {0, 1, 1}, {0, 7, 7}, {1, 0, 2}, {2, 1, 3}, {3, 0, 4}, {1, 8, 8}});
  struct Case {
    int w, h;
    const Board* table;
    bool landscape;
    engine::Vec2 minCardPx;  ///< the least card size on screen, in pixels
  };
  const Case cases[] = {
      {1366, 768, &flat, true, {72, 96}},       // twice the letterboxed card of old
      {1366, 768, &stacked, true, {69.5f, 91.5f}},  // the layers' steps take 30 of the height
      {1280, 720, &flat, true, {68, 89.5f}},
      {1280, 720, &stacked, true, {65, 86}},
      {1920, 1080, &stacked, true, {98, 129}},
      {2560, 1080, &flat, true, {102, 134}},    // ultra-wide: still the height decides
      {1024, 768, &flat, true, {56, 74}},       // 4:3: the width between the columns decides
      {1000, 1000, &flat, false, {}},           // too narrow for columns: as in portrait
      {540, 960, &stacked, false, {}},
      {720, 1280, &flat, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.table == &flat ? " one layer" : " four layers"));
    Game g(TipSeen, 5);
    g.play->InitTableWith(*c.table);
    g.Run(1.0);
    const Cards portrait = Table(g);
    ASSERT_EQ(g.play->AllCard.size(), c.table == &flat ? 6u : 8u);
    const engine::Rect topBuilt = World(g, "TopBand");

    // What the window shows of the canvas, scaled evenly to fit the canvas in it.
    const float scale = std::min(c.w / 720.0f, c.h / 1280.0f);
    const engine::Vec2 shown{std::max(720.0f, c.w / scale), std::max(1280.0f, c.h / scale)};
    g.eng.scene()->visibleSize = shown;
    g.Run(0.1);
    const Cards now = Table(g);
    const engine::Rect left = World(g, "TopBand"), right = World(g, "BottomBand");
    if (!c.landscape) {
      EXPECT_FLOAT_EQ(now.cardH, portrait.cardH);
      EXPECT_FLOAT_EQ(left.y, topBuilt.y);
      continue;
    }
    float cardW = 0;
    for (engine::GameObject* card : g.play->AllCard) {
      const engine::Rect r = card->WorldRect();
      cardW = std::max(cardW, r.w);
      EXPECT_TRUE(Inside(r, shown)) << "a card beyond the window";
      EXPECT_TRUE(Apart(r, left) && Apart(r, right)) << "a card over a column";
    }
    EXPECT_GE(cardW * scale, c.minCardPx.x);
    EXPECT_GE(now.cardH * scale, c.minCardPx.y);
    // As large as the window allows: the cards span its height, or the room between the columns.
    const float room = right.x - right.w / 2 - (left.x + left.w / 2);
    EXPECT_TRUE(now.box.h >= shown.y - 1 || now.box.w >= room - 2 * 24 - 1) << now.box.w << " x " << now.box.h;
    // The columns stand at the window's edges, from top to bottom.
    EXPECT_NEAR(left.x - left.w / 2, -shown.x / 2, 0.5f);
    EXPECT_NEAR(right.x + right.w / 2, shown.x / 2, 0.5f);
    EXPECT_NEAR(left.h, shown.y, 0.5f);
  }
}

// A full-screen ad in a landscape window covers the columns and the backdrop beside the canvas
// too: a tap anywhere in the window reaches the ad and nothing of the game under it.
class LayoutWithAds : public GameWithAds {};

TEST_F(LayoutWithAds, AFullScreenAdTakesEveryTapOfTheWindow) {
  AdMobWrapper::AdMobData d;
  d.androidAppId = "app~1";
  d.AndroidInterstitialId = std::vector<AdMobWrapper::OptString>{"int/0"};
  StartGame(5ms, d, 3, /*onScreen=*/true);
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  const engine::Vec2 wide{2277, 1280};
  game->eng.scene()->visibleSize = wide;
  game->Run(2.5);
  const engine::Rect pause = World(*game, "PauseButton"), hint = World(*game, "Hint");
  ASSERT_GT(std::fabs(pause.x), 360.0f) << "Pause is not beside the canvas";
  const std::vector<engine::Vec2> taps = {{pause.x, pause.y}, {hint.x, hint.y}, {-wide.x / 2 + 4, -wide.y / 2 + 4}, {0, 0}};

  AdMobWrapper::AdMobInterstitial::ShowById(0);
  game->eng.Frame(kFrame);
  ASSERT_TRUE(sdk->ShowingFullScreenAd());
  engine::GameObject* panel = game->Find("AdOverlayPanel");
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  const auto underAd = [panel](engine::GameObject* o) {
    for (; o; o = o->parent())
      if (o == panel) return true;
    return false;
  };
  for (const engine::Vec2 p : taps) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_TRUE(underAd(game->eng.scene()->HitTest(p))) << "a tap beside the ad reaches the game";
    game->TapAt(p);
  }
  EXPECT_FALSE(game->Active("Pause"));
  EXPECT_EQ(game->play->CurrentStatus(), GameStatus::Normal);
  const engine::Rect shade = panel->WorldRect();
  EXPECT_GE(shade.w, wide.x);
  EXPECT_GE(shade.h, wide.y);

  // Once the ad is closed the column's buttons take taps again.
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  game->Tap("AdOverlayClose");
  ASSERT_TRUE(sdk->WaitUntilIdle(10s));
  game->eng.Frame(kFrame);
  ASSERT_FALSE(sdk->ShowingFullScreenAd());
  game->TapAt({pause.x, pause.y});
  EXPECT_TRUE(game->Active("Pause"));
}

}  // namespace
}  // namespace screens_test
