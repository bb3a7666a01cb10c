// The game from the keyboard alone, through real key presses into the engine: the ring goes
// among free cards only, the aids' keys do what their buttons do, the dialogs open and close,
// and whole levels are cleared without a tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "bot/autoplay.hpp"
#include "engine/focus.hpp"
#include "engine/render.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "play_support.hpp"
#include "startup/startup_scenes.hpp"

namespace {

using namespace play_test;
using engine::Key;

engine::KeyPress K(Key k, bool shift = false) {
  engine::KeyPress p;
  p.key = k;
  p.shift = shift;
  return p;
}
engine::KeyPress Letter(char c, bool ctrl = false) {
  engine::KeyPress p;
  p.key = Key::Letter;
  p.letter = c;
  p.ctrl = ctrl;
  return p;
}

void Press(engine::Engine& eng, engine::KeyPress k, int frames = 1) {
  eng.PushKey(k);
  for (int i = 0; i < frames; ++i) eng.Frame(kFrame);
}
void Wait(engine::Engine& eng, double seconds) {
  for (double t = 0; t < seconds; t += kFrame) eng.Frame(kFrame);
}

engine::Button* Ringed(engine::Engine& eng) { return eng.focus().Shown(*eng.scene()); }
std::string Name(const engine::Button* b) { return b ? b->gameObject()->name : "(none)"; }

std::set<std::string> ReachableNames(engine::Engine& eng) {
  std::set<std::string> out;
  for (engine::Button* b : engine::ReachableButtons(*eng.scene())) out.insert(Name(b));
  return out;
}

// Tab until the ring is on the button named `name`; false when a whole round never gets there.
bool TabTo(engine::Engine& eng, std::string_view name) {
  for (int i = 0; i < 200; ++i) {
    if (Ringed(eng) && Name(Ringed(eng)) == name) return true;
    Press(eng, K(Key::Tab));
  }
  return false;
}

// A row of three on the bottom layer (the middle one hemmed in on both sides), a card covered by
// one on the layer above (on the next cell), and a card alone: free are the row's ends, the upper
// card and the lone one.
Board RowAndStack() {
  return Table({{{0, 62}, {1, 64}, {0, 66}, {1, 70}, {2, 152}}, {{2, 71}}});
}

// Tab until the ring is on `card`.
bool TabToCard(engine::Engine& eng, CardTemplateController* card) {
  auto* target = card->gameObject()->GetComponent<engine::Button>();
  for (int i = 0; i < 200 && Ringed(eng) != target; ++i) Press(eng, K(Key::Tab));
  return Ringed(eng) == target;
}

bool IsFree(const PlayGameController* play, const CardTemplateController* c) {
  const std::vector<int>& free = play->table().freeCards;
  return std::find(free.begin(), free.end(), c->CurrentCard.Id) != free.end();
}

TEST(KeyboardPlay, TheRingGoesAmongFreeCardsOnlyAndReachesEachOfThem) {
  Game g;
  g.Lay(RowAndStack());
  ASSERT_EQ(g.play->table().freeCards.size(), 4u) << "the fixture has four free cards";
  EXPECT_EQ(Ringed(g.eng), nullptr) << "no ring before a key";

  std::mt19937 walk(5);
  const Key arrows[] = {Key::Left, Key::Right, Key::Up, Key::Down};
  std::set<const CardTemplateController*> visited;
  for (int i = 0; i < 400; ++i) {
    Press(g.eng, K(arrows[walk() % 4]));
    engine::Button* b = Ringed(g.eng);
    ASSERT_NE(b, nullptr) << "an arrow always shows the ring";
    EXPECT_NE(Name(b), "Block") << "a locked card's overlay is no choice";
    EXPECT_NE(Name(b), "BgPlay");
    if (auto* card = b->gameObject()->GetComponent<CardTemplateController>()) {
      EXPECT_TRUE(IsFree(g.play, card)) << "ring on a locked card after " << i << " keys";
      visited.insert(card);
    }
  }
  EXPECT_EQ(visited.size(), 4u) << "every free card can be reached with the arrows";

  // Tab goes once round everything that can be chosen: the free cards and the screen's buttons.
  std::set<std::string> round;
  std::set<const CardTemplateController*> cards;
  for (std::size_t i = 0; i < ReachableNames(g.eng).size() + 4; ++i) {
    Press(g.eng, K(Key::Tab));
    round.insert(Name(Ringed(g.eng)));
    if (auto* c = Ringed(g.eng)->gameObject()->GetComponent<CardTemplateController>()) cards.insert(c);
  }
  EXPECT_EQ(cards.size(), 4u);
  for (const char* button : {"Undo", "Hint", "Shuffle", "HightLightButton", "PauseButton", "SettingButton"})
    EXPECT_TRUE(round.count(button)) << button;
  EXPECT_FALSE(round.count("Block"));
  EXPECT_FALSE(round.count("BgPlay"));
}

TEST(KeyboardPlay, ThePointerHidesTheRingAndTheFirstKeyOnlyShowsIt) {
  Game g;
  g.Lay(RowAndStack());
  // The ring is drawn in its own colour around the focused button.
  auto ringBars = [&] {
    int n = 0;
    for (const engine::DrawItem& d : engine::BuildDrawList(*g.eng.scene())) n += d.color == engine::FocusRingStyle{}.band;
    return n;
  };
  EXPECT_EQ(ringBars(), 0);
  Press(g.eng, K(Key::Right));
  engine::Button* first = Ringed(g.eng);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ringBars(), 4);
  // A tap on a free card hides the ring.
  g.TapCard(0);
  EXPECT_EQ(Ringed(g.eng), nullptr) << "a mouse or touch player sees no ring";
  EXPECT_EQ(ringBars(), 0);
  Press(g.eng, K(Key::Right));
  EXPECT_EQ(Ringed(g.eng), first) << "the first key shows where the focus is, it does not move it";
  const int before = g.CardsOnTable();
  Press(g.eng, K(Key::Enter));  // selects, as a tap would; nothing is taken yet
  EXPECT_EQ(g.CardsOnTable(), before);
}

TEST(KeyboardPlay, EnterOnTwoMatchingFreeCardsTakesThemAsTapsWould) {
  Game g;
  g.Lay(RowAndStack());
  auto ringOn = [&](CardTemplateController* target) { return TabToCard(g.eng, target); };
  // The row's two ends show the same picture.
  std::vector<CardTemplateController*> pair;
  for (CardTemplateController* c : ViewsOf(g.play, g.play->table().freeCards))
    if (c->CurrentCard.CardIndex == 0) pair.push_back(c);
  ASSERT_EQ(pair.size(), 2u);
  const int points = g.play->CurrentPoint();
  ASSERT_TRUE(ringOn(pair[0]));
  Press(g.eng, K(Key::Space));
  ASSERT_TRUE(ringOn(pair[1]));
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 1.0);
  EXPECT_EQ(g.CardsOnTable(), 4);
  EXPECT_EQ(g.play->CurrentPoint(), points + g.play->PointPerMatch());
  EXPECT_EQ(g.Played("match_card"), 1);
  // The middle of the row is free now; the ring may go there.
  EXPECT_EQ(g.play->table().freeCards.size(), 3u);
}

// A summary of what the aids change, to compare a key with a tap on its button.
struct Look {
  int points, cards, shuffles;
  bool highlight, paused, hintShown;
  bool operator==(const Look&) const = default;
};
Look LookOf(Game& g) {
  bool hint = false;
  for (int i = 0; i < 2; ++i)
    if (engine::GameObject* m = g.eng.scene()->Find("HightLight" + std::to_string(i))) hint = hint || m->activeInHierarchy();
  return {g.play->CurrentPoint(), g.CardsOnTable(), g.play->Stats().shuffles, g.play->IsHightLight(),
          g.play->CurrentStatus() == GameStatus::Pause, hint};
}

TEST(KeyboardPlay, AidKeysDoWhatTheirButtonsDo) {
  struct Case {
    const char* what;
    engine::KeyPress key;
    const char* button;  // nullptr: a key that is no aid
  };
  const std::vector<Case> cases = {
      {"U undoes", Letter('u'), "Undo"},
      {"Ctrl+Z undoes", Letter('z', true), "Undo"},
      {"H shows a hint", Letter('h'), "Hint"},
      {"S shuffles", Letter('s'), "Shuffle"},
      {"L highlights", Letter('l'), "HightLightButton"},
      {"P pauses", Letter('p'), "PauseButton"},
      {"Z alone does nothing", Letter('z'), nullptr},
  };
  // Each game first takes the row's pair, so there is a move to undo.
  auto start = [](Game& g) {
    g.Lay(RowAndStack());
    for (CardTemplateController* c : ViewsOf(g.play, g.play->table().freeCards))
      if (c->CurrentCard.CardIndex == 0) g.play->OnSelectCardClick(c);
    Wait(g.eng, 1.0);
  };
  Game untouched;
  start(untouched);
  Wait(untouched.eng, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game byKey, byTap;
    start(byKey);
    start(byTap);
    Press(byKey.eng, c.key);
    if (c.button) byTap.Tap(c.button);
    Wait(byKey.eng, 1.0);
    Wait(byTap.eng, 1.0 - (c.button ? kFrame : 0));
    EXPECT_EQ(LookOf(byKey), LookOf(byTap));
    if (c.button) EXPECT_FALSE(LookOf(byKey) == LookOf(untouched)) << "the key did something";
    else EXPECT_TRUE(LookOf(byKey) == LookOf(untouched));
  }
}

TEST(KeyboardPlay, TheAidKeysRestWhileADialogCoversTheTable) {
  Game g;
  g.Lay(RowAndStack());
  Press(g.eng, Letter('p'), 10);
  ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Pause);
  const Look paused = LookOf(g);
  for (char c : {'u', 'h', 's', 'l', 'p'}) Press(g.eng, Letter(c), 10);
  EXPECT_EQ(LookOf(g), paused);
}

// Every dialog from the keyboard: opened by the key or button a player would use, holding the
// focus while it shows (nothing behind it can be reached), and closed by Tab and Enter.
TEST(KeyboardDialogs, EveryDialogOpensHoldsTheFocusAndClosesFromTheKeyboard) {
  struct Step {
    const char* button;  // Tab to it and press Enter; nullptr: press `letter`, or (0) the game opens it
    char letter = 0;
  };
  struct Case {
    const char* dialog;
    bool onTable;  // from the play screen (else from home)
    std::vector<Step> open;
    const char* close;
  };
  const std::vector<Case> cases = {
      {"QuitGame", false, {{"QuitButton"}}, "QuitNo"},
      {"Setting", false, {{"SettingButtonHome"}}, "SettingsClose"},
      {"Rate", true, {{nullptr, 0}}, "RateLater"},  // the game asks after a won level
      {"Pause", true, {{nullptr, 'p'}}, "Resume"},
      {"Setting", true, {{"SettingButton"}}, "SettingsClose"},
      {"Tip", true, {{nullptr, 0}}, "TipClose"},  // shown at a level start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + (c.onTable ? " over the table" : " over home"));
    Game g(c.onTable ? std::optional<int>(1) : std::nullopt);
    Wait(g.eng, 5.0);  // the loading overlay, then the screen
    if (c.onTable) g.Lay(RowAndStack());
    engine::GameObject* dialog = g.eng.scene()->Find(c.dialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->activeInHierarchy());
    for (const Step& s : c.open) {
      if (s.button) {
        ASSERT_TRUE(TabTo(g.eng, s.button)) << s.button << " cannot be reached";
        Press(g.eng, K(Key::Enter));
      } else if (s.letter) {
        Press(g.eng, Letter(s.letter));
      } else {
        dialog->SetActive(true);
      }
      Wait(g.eng, 1.0);
    }
    ASSERT_TRUE(dialog->activeInHierarchy()) << "opened from the keyboard";
    const std::set<std::string> reach = ReachableNames(g.eng);
    EXPECT_FALSE(reach.empty());
    for (const std::string& n : reach) EXPECT_NE(dialog->FindDeep(n), nullptr) << n << " lies behind the dialog";
    ASSERT_TRUE(TabTo(g.eng, c.close));
    Press(g.eng, K(Key::Enter));
    Wait(g.eng, 1.5);
    EXPECT_FALSE(dialog->activeInHierarchy()) << "closed from the keyboard";
  }
}

TEST(KeyboardScreens, FromHomeThroughTheLevelSelectToATableByKeys) {
  Game g(std::nullopt);
  Wait(g.eng, 5.0);
  ASSERT_TRUE(TabTo(g.eng, "PlayButton"));
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 4.0);
  // On the level select: Tab to level 1's button.
  bool onLevel1 = false;
  for (int i = 0; i < 100 && !onLevel1; ++i) {
    Press(g.eng, K(Key::Tab));
    auto* b = Ringed(g.eng);
    auto* level = b ? b->gameObject()->GetComponent<game::flow::screens::TemplateLevelController>() : nullptr;
    onLevel1 = level && level->data().Level == 1;
  }
  ASSERT_TRUE(onLevel1) << "level 1's button cannot be reached";
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 4.0);
  EXPECT_EQ(g.play->CurrentLevel, 1);
  EXPECT_EQ(g.play->PlayGame->alpha, 1.0f) << "the play screen shows";
  EXPECT_GT(g.CardsOnTable(), 0);
}

TEST(KeyboardScreens, OnTheLevelSelectLeftAndRightTurnPagesWhileTheRingGoesUpAndDown) {
  Game g(std::nullopt);
  Wait(g.eng, 5.0);
  ASSERT_TRUE(TabTo(g.eng, "PlayButton"));
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 4.0);
  auto* select = g.eng.scene()->Find("Level")->GetComponent<game::flow::screens::LevelController>();
  ASSERT_EQ(select->currentPageShown(), 1);
  auto onLevelButton = [&] {
    const engine::Button* b = Ringed(g.eng);
    return b && b->gameObject()->GetComponent<game::flow::screens::TemplateLevelController>();
  };
  Press(g.eng, K(Key::Down));
  ASSERT_TRUE(onLevelButton());
  const engine::Button* first = Ringed(g.eng);
  Press(g.eng, K(Key::Down));
  EXPECT_TRUE(onLevelButton());
  EXPECT_NE(Ringed(g.eng), first) << "Down goes to the next row";
  Press(g.eng, K(Key::Right));
  Wait(g.eng, 0.5);
  EXPECT_EQ(select->currentPageShown(), 2) << "Right turns the page";
  Press(g.eng, K(Key::Left));
  Wait(g.eng, 0.5);
  EXPECT_EQ(select->currentPageShown(), 1);
  // Once the screen is left, the page view is out of reach and the arrows are the focus's again.
  ASSERT_TRUE(TabTo(g.eng, "LevelBack"));
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 1.0);
  EXPECT_FALSE(engine::PagesWithArrows(*g.eng.scene()));
}

TEST(KeyboardDialogs, TheWinDialogIsLeftForTheNextLevelFromTheKeyboard) {
  Game g;
  g.Lay(Table({{{0, 62}, {0, 70}}}));
  const std::vector<CardTemplateController*> pair = ViewsOf(g.play, g.play->table().freeCards);
  ASSERT_EQ(pair.size(), 2u);
  for (CardTemplateController* c : pair) {
    ASSERT_TRUE(TabToCard(g.eng, c));
    Press(g.eng, K(Key::Enter));
  }
  Wait(g.eng, 3.0);
  ASSERT_EQ(g.play->CurrentStatus(), GameStatus::Win);
  const std::set<std::string> reach = ReachableNames(g.eng);
  EXPECT_TRUE(reach.count("Next") && reach.count("Retry")) << reach.size();
  for (const std::string& n : reach) EXPECT_NE(g.eng.scene()->Find("Win")->FindDeep(n), nullptr) << n << " is not in the dialog";
  ASSERT_TRUE(TabTo(g.eng, "Next"));
  const int level = g.play->CurrentLevel;
  Press(g.eng, K(Key::Enter));
  Wait(g.eng, 6.0);
  EXPECT_FALSE(g.eng.scene()->Find("Win")->activeSelf());
  EXPECT_EQ(g.play->CurrentLevel, level + 1);
  EXPECT_EQ(g.play->CurrentStatus(), GameStatus::Normal);
}

TEST(KeyboardDialogs, ThePrivacyConsentIsAcceptedFromTheKeyboard) {
  test_support::WholeGameSetup setup = test_support::Seeded(3);
  setup.startup.emplace();
  test_support::WholeGame game(setup);
  game.Start();
  engine::Engine& eng = game.eng;
  ASSERT_EQ(eng.scene()->name(), startup::kConsentSceneName);
  ASSERT_TRUE(TabTo(eng, "AcceptButton"));
  Press(eng, K(Key::Enter));
  Wait(eng, 3.0);
  EXPECT_EQ(eng.scene()->name(), scenes::kGameSceneName);
}

TEST(KeyboardBot, LevelsAreClearedByKeysAlone) {
  for (int level : {1, 21, 500}) {
    SCOPED_TRACE(level);
    Game g(std::nullopt, 11);
    const bot::LevelResult r = bot::PlayLevel(g.eng, level, 3600.0, bot::Play::Keys);
    EXPECT_TRUE(r.cleared);
    EXPECT_EQ(r.ringOnLocked, 0);
    EXPECT_GE(r.keys, r.pairs * 4) << "at least a move and Enter per card";
  }
}

}  // namespace
