// The play screen in a landscape window: the same objects arranged for the width, and back as
// built when the window is portrait again.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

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

// ---- What an eye and a finger meet in windows of every shape ---------------------------------

// A window of w x h points (one pixel a point): what it shows of the canvas, and how large.
struct Window {
  engine::Vec2 shown;
  float pointsPerUnit;
};
Window Fit(int w, int h) {
  const float scale = std::min(w / 720.0f, h / 1280.0f);
  return {{std::max(720.0f, w / scale), std::max(1280.0f, h / scale)}, scale};
}
void Show(Game& g, int w, int h) {
  const Window win = Fit(w, h);
  g.eng.scene()->visibleSize = win.shown;
  g.eng.scene()->pointsPerUnit = win.pointsPerUnit;
  g.eng.services.device.screenWidth = w;
  g.eng.services.device.screenHeight = h;
  g.Run(0.1);
}

// One view's least text, least target and least gap between two targets, in points, each with
// the object that has it.
struct Reach {
  float text = 1e9f, target = 1e9f, gap = 1e9f;
  std::string smallText, smallTarget, closest;
};

bool TakesFingers(const engine::GameObject& o) {
  for (const auto& c : o.components())
    if (const auto* h = dynamic_cast<const engine::PointerHandler*>(c.get()); h && (h->HandlesClick() || h->HandlesDrag()))
      return true;
  return false;
}
bool Below(const engine::GameObject* o, const engine::GameObject* above) {
  for (o = o->parent(); o; o = o->parent())
    if (o == above) return true;
  return false;
}

// A target counts where a tap on its middle reaches it: one cut away or covered is not there.
Reach Measure(const engine::Scene& scene, const engine::GameObject& view, float ppu) {
  Reach r;
  std::vector<std::pair<const engine::GameObject*, engine::Rect>> targets;
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    if (!o.activeSelf()) return;
    const engine::Rect w = o.WorldRect();
    if (const auto* t = o.GetComponent<engine::Text>(); t && !t->text.empty() && t->color.a > 0) {
      // Drawn at its font's size with its object's scale, and no larger than its box.
      const float points = std::min(t->fontSize, o.size.y) * std::fabs(o.WorldScale().y) * ppu;
      if (points < r.text) r.text = points, r.smallText = o.name;
    }
    const engine::GameObject* hit = scene.HitTest({w.x, w.y});
    if (TakesFingers(o) && w.w > 0 && w.h > 0 && hit && (hit == &o || Below(hit, &o))) {
      const float points = std::min(w.w, w.h) * ppu;
      if (points < r.target) r.target = points, r.smallTarget = o.name;
      targets.emplace_back(&o, w);
    }
    for (const auto& c : o.children()) walk(*c);
  };
  walk(view);
  for (std::size_t i = 0; i < targets.size(); ++i)
    for (std::size_t j = i + 1; j < targets.size(); ++j) {
      const engine::Rect& a = targets[i].second;
      const engine::Rect& b = targets[j].second;
      // A list that scrolls and its entries are not neighbours.
      if (Below(targets[i].first, targets[j].first) || Below(targets[j].first, targets[i].first)) continue;
      const float gap = std::max(std::fabs(a.x - b.x) - (a.w + b.w) / 2, std::fabs(a.y - b.y) - (a.h + b.h) / 2) * ppu;
      if (gap < r.gap) r.gap = gap, r.closest = targets[i].first->name + " and " + targets[j].first->name;
    }
  return r;
}

// Every dialog and the play screen's bands, in windows from a phone upright to small desktop
// windows: targets a finger's size and apart, texts legible. A window of the canvas's own shape
// shows every dialog as built.
TEST(Layout, EveryViewIsLegibleAndEasyToTapAtEveryWindowShape) {
  struct Shape {
    const char* name;
    int w, h;
    float text;             ///< least text, points (0: as the canvas has it)
    bool dialogsReachFull;  ///< the dialogs' texts too reach the least size
  };
  // On its side a phone has the landscape layouts, whose texts are legible too; its dialogs have
  // the window's height to grow into, enough for their targets, not always for their texts.
  const Shape shapes[] = {
      {"a phone upright", 390, 844, 0, true},       {"9:16", 390, 693, 0, true},
      {"a phone on its side", 844, 390, 14, false}, {"1366x768", 1366, 768, 14, true},
      {"1024x600", 1024, 600, 14, true},            {"800x600", 800, 600, 14, true},
      {"600x1000", 600, 1000, 14, true},
  };
  constexpr float kTarget = 44, kGap = 8, kRounding = 0.01f;
  const auto check = [&](const Shape& shape, Game& g, const char* name, bool full) -> Reach {
    SCOPED_TRACE(std::string(shape.name) + ": " + name);
    engine::GameObject* view = g.Find(name);
    EXPECT_TRUE(view && view->activeInHierarchy());
    if (!view || !view->activeInHierarchy()) return {};
    const Reach r = Measure(*g.eng.scene(), *view, Fit(shape.w, shape.h).pointsPerUnit);
    engine::GameObject* panel = view->Find("Panel");
    if (!panel) panel = view->Find("Paper");
    EXPECT_GE(r.gap, kGap - kRounding) << r.closest;
    EXPECT_GE(r.target, kTarget - kRounding) << r.smallTarget;
    if ((full || !panel) && shape.text > 0) {
      EXPECT_GE(r.text, shape.text - kRounding) << r.smallText;
    }
    if (std::string(shape.name) == "9:16" && panel) {
      EXPECT_EQ(panel->localScale, (engine::Vec2{1, 1}));
    }
    if (!full && panel && r.text < 14 - kRounding) {
      // Short of its least sizes, a dialog takes all the height the window has.
      const engine::Rect p = panel->WorldRect();
      EXPECT_GE(std::fabs(p.y) + p.h / 2, Fit(shape.w, shape.h).shown.y / 2 - 24 - 1);
    }
    return r;
  };
  for (const Shape& shape : shapes) {
    Game home;
    Show(home, shape.w, shape.h);
    home.Run(4.05);
    home.Tap("SettingButtonHome");
    check(shape, home, "Setting", shape.dialogsReachFull);
    home.Tap("AboutButton");
    check(shape, home, "About", shape.dialogsReachFull);
    home.Tap("AboutClose");
    home.Tap("SettingsClose");
    home.Tap("QuitButton");
    check(shape, home, "QuitGame", shape.dialogsReachFull);
    home.Tap("QuitNo");
    home.Tap("CrossPromoCoin");
    check(shape, home, home.Active("CrossLinksVertical") ? "CrossLinksVertical" : "CrossLinksHorizontal",
          shape.dialogsReachFull);
    home.eng.PushBackKey();
    home.Run(0.1);
    check(shape, home, "Home", true);
    home.Tap("PlayButton");
    home.Run(3.05);
    check(shape, home, "Level", true);

    Game play({}, 1);
    Show(play, shape.w, shape.h);
    check(shape, play, "Tip", shape.dialogsReachFull);
    play.Tap("TipClose");
    for (const char* band : {"TopBand", "BottomBand"}) check(shape, play, band, true);
    play.Tap("PauseButton");
    check(shape, play, "Pause", shape.dialogsReachFull);
  }
}

// A phone upright (390 x 844) shows more than the canvas down: the play screen's bands stand at
// its top and bottom with a larger table between them, and the rows of home and the level select
// spread over the height, each still taking its taps there. On its side (844 x 390) the play
// screen puts the bands beside the table.
TEST(Layout, APhoneUsesItsWholeScreenUprightAndOnItsSide) {
  Game g(TipSeen, 5);
  // Nine columns of the grid's fifteen: narrow enough to grow with the height.
  g.play->InitTableWith(Laid({{0, 0, 2}, {0, 0, 10}, {0, 14, 2}, {0, 14, 10}, {0, 7, 4}, {0, 7, 8}}));
  g.Run(1.0);
  const float builtCard = Table(g).cardH;
  Show(g, 390, 844);
  const engine::Vec2 tall = Fit(390, 844).shown;
  const engine::Rect top = World(g, "TopBand"), bottom = World(g, "BottomBand");
  EXPECT_NEAR(top.y + top.h / 2, tall.y / 2, 0.5f);
  EXPECT_NEAR(bottom.y - bottom.h / 2, -tall.y / 2, 0.5f);
  const Cards upright = Table(g);
  EXPECT_GE(upright.cardH, builtCard * 1.25f) << "the table takes the spare height";
  for (engine::GameObject* card : g.play->AllCard) {
    const engine::Rect r = card->WorldRect();
    EXPECT_TRUE(Inside(r, tall));
    EXPECT_TRUE(Apart(r, top) && Apart(r, bottom)) << "a card under a band";
  }
  g.eng.TapAt({World(g, "PauseButton").x, World(g, "PauseButton").y});
  g.Run(0.1);
  EXPECT_TRUE(g.Active("Pause")) << "the pause button takes taps beyond the canvas";
  g.Tap("Resume");

  Show(g, 844, 390);
  const engine::Vec2 side = Fit(844, 390).shown;
  const engine::Rect left = World(g, "TopBand"), right = World(g, "BottomBand");
  EXPECT_NEAR(left.x - left.w / 2, -side.x / 2, 0.5f);
  EXPECT_NEAR(right.x + right.w / 2, side.x / 2, 0.5f);
  for (engine::GameObject* card : g.play->AllCard) {
    const engine::Rect r = card->WorldRect();
    EXPECT_TRUE(Inside(r, side));
    EXPECT_TRUE(Apart(r, left) && Apart(r, right)) << "a card under a column";
  }
  for (const char* c : {"PauseButton", "SettingButton", "Clock", "ScoreBar", "Undo", "Hint", "Shuffle", "HightLightButton"}) {
    EXPECT_TRUE(Inside(World(g, c), side)) << c;
    EXPECT_GT(std::fabs(World(g, c).x), 360.0f) << c;
  }

  // Home and the level select: each row keeps its share of the height, and its taps.
  Game home;
  home.Run(4.05);
  const char* const rows[] = {"QuitButton", "HomeLogo", "PlayButton", "RateButton", "SocialButton"};
  std::vector<float> built;
  for (const char* r : rows) built.push_back(World(home, r).y);
  Show(home, 390, 844);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_NEAR(World(home, rows[i]).y, built[i] * tall.y / 1280, 0.5f) << rows[i];
    EXPECT_TRUE(Inside(World(home, rows[i]), tall)) << rows[i];
  }
  home.eng.TapAt({World(home, "QuitButton").x, World(home, "QuitButton").y});
  home.Run(0.1);
  EXPECT_TRUE(home.Active("QuitGame"));
  home.Tap("QuitNo");
  home.Tap("PlayButton");
  home.Run(3.05);
  ASSERT_TRUE(home.Shown(home.select));
  float highest = -1e9f, lowest = 1e9f;
  for (TemplateLevelController* b : home.MiddlePage()) {
    const engine::Rect r = b->gameObject()->WorldRect();
    EXPECT_TRUE(Inside(r, tall));
    highest = std::max(highest, r.y), lowest = std::min(lowest, r.y);
  }
  EXPECT_NEAR(highest - lowest, 4 * 170 * tall.y / 1280, 1.0f) << "the rows of levels spread";
  const engine::Rect back = World(home, "LevelBack");
  EXPECT_GT(back.y + back.h / 2, 640) << "the bar stands at the window's top, beyond the canvas";
  home.eng.TapAt({back.x, back.y});
  home.Run(3.05);
  EXPECT_TRUE(home.Shown(home.home));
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
