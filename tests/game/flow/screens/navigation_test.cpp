// The navigation state of the real game scene: the screen shown or the transition running, the
// layers over it, the play status and whether the clock runs, after the back key at every screen,
// every dialog and through each transition; and a long run of random taps, presses and waits
// that must never leave the scene in a state no screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/navigation.hpp"
#include "game/board/table.hpp"
#include "screens_support.hpp"

namespace screens_test {
namespace {

using Strings = std::vector<std::string>;

// One reading of what these tests compare. The fields are copies, so a reading taken before an
// input can be set beside one taken after it.
struct State {
  Strings screens;
  bool overlay = false;
  Strings dialogs;
  GameStatus status = GameStatus::Normal;
  bool clock = false;
};

// Screens, transition and layers come from the navigation, status and clock from the play
// controller. Roles keep the order in which the navigation lists its layers, so a comparison also
// checks the order: Win before Rate when Rate opened over it.
State Now(Game& g) {
  const engine::Navigation& nav = g.eng.scene()->navigation();
  State s;
  s.screens = nav.Screens();
  s.overlay = nav.InTransition();
  for (const auto& l : nav.Layers()) s.dialogs.push_back(l.role);
  s.status = g.play->CurrentStatus();
  s.clock = g.play->ClockRuns();
  return s;
}

// The press is followed by one frame, so Now can read its effect straight after this returns.
void Back(Game& g) {
  g.eng.PushBackKey();
  g.eng.Frame(kFrame);
}

// Lists are passed in parentheses, as ({"Win", "Rate"}), because the preprocessor would split a
// bare braced list at its comma; set behind Strings they form a constructor call. The state is
// read once, so the five checks speak of the same moment, and a mismatch in one still lets the
// others report.
#define EXPECT_STATE(g, screens_, overlay_, dialogs_, status_, clock_) \
  do {                                                                 \
    const State s_ = Now(g);                                           \
    EXPECT_EQ(s_.screens, Strings screens_);                           \
    EXPECT_EQ(s_.overlay, overlay_);                                   \
    EXPECT_EQ(s_.dialogs, Strings dialogs_);                           \
    EXPECT_EQ(s_.status, status_);                                     \
    EXPECT_EQ(s_.clock, clock_);                                       \
  } while (0)

constexpr GameStatus kNormal = GameStatus::Normal, kPause = GameStatus::Pause, kWin = GameStatus::Win;

// ---- The back key, screen by screen and dialog by dialog ---------------------------------------

TEST(Navigation, BackOnEveryScreenAndDialog) {
  // With the tip page marked as seen, entering a level opens no layer, which the empty dialog list
  // on Play below depends on.
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetString("USER_DATA", Progress(3));
  });
  // The start-up overlay runs 4.0 seconds; the extra 0.05 is three frames at 60 per second, enough
  // to be past its end.
  g.Run(4.05);
  EXPECT_STATE(g, ({"Home"}), false, ({}), kNormal, false);  // no table laid yet
  Back(g);
  EXPECT_STATE(g, ({"Home"}), false, ({"QuitGame"}), kNormal, false);
  Back(g);
  EXPECT_STATE(g, ({"Home"}), false, ({}), kNormal, false);
  g.Tap("SettingButtonHome");
  Back(g);
  EXPECT_STATE(g, ({"Home"}), false, ({}), kNormal, false);

  g.Tap("PlayButton");
  g.Run(3.05);
  EXPECT_STATE(g, ({"LevelSelect"}), false, ({}), kNormal, false);
  Back(g);
  EXPECT_STATE(g, ({"Home"}), false, ({}), kNormal, false);

  g.Tap("PlayButton");
  g.Run(3.05);
  g.TapAt(g.MiddlePage()[0]->gameObject()->WorldPosition());
  g.Run(1.05);
  EXPECT_STATE(g, ({"Play"}), false, ({}), kNormal, true);
  // On Play with nothing open, back does not leave the screen: it opens Pause and stops the clock,
  // and the next press closes Pause and starts the clock again.
  Back(g);
  EXPECT_STATE(g, ({"Play"}), false, ({"Pause"}), kPause, false);
  Back(g);
  EXPECT_STATE(g, ({"Play"}), false, ({}), kNormal, true);
  g.Tap("SettingButton");
  EXPECT_STATE(g, ({"Play"}), false, ({"Settings"}), kPause, false);
  Back(g);
  EXPECT_STATE(g, ({"Play"}), false, ({}), kNormal, true);
  // Switched on directly, since the seeded store keeps the tip page from opening by itself.
  g.play->Tip->SetActive(true);
  EXPECT_STATE(g, ({"Play"}), false, ({"Tip"}), kNormal, true);  // the clock runs under the tip
  Back(g);
  EXPECT_STATE(g, ({"Play"}), false, ({}), kNormal, true);

  g.LayOnePair();
  g.WinThePair();
  EXPECT_STATE(g, ({"Play"}), false, ({"Win"}), kWin, false);
  // Two layers at once: back must close the upper one, Rate, and leave Win open beneath it for the
  // next press.
  g.play->Rate->SetActive(true);
  EXPECT_STATE(g, ({"Play"}), false, ({"Win", "Rate"}), kWin, false);
  Back(g);
  EXPECT_STATE(g, ({"Play"}), false, ({"Win"}), kWin, false);
  Back(g);  // as the dialog's back button: to the level select
  // As soon as the transition starts no screen is listed and the Win dialog is gone. The status
  // stays Win, even once the level select is shown.
  EXPECT_STATE(g, ({}), true, ({}), kWin, false);
  g.Run(1.05);
  EXPECT_STATE(g, ({"LevelSelect"}), false, ({}), kWin, false);
}

// ---- Through each transition --------------------------------------------------------------------

struct Moment {
  // Names the case in failure traces, and is also compared below to choose how the game starts, so
  // a renamed row needs the same change there.
  const char* what;
  std::function<void(Game&)> start;  ///< leads into the transition
  // Counted from the return of start, so the frames that start itself spends are not part of it.
  double length;                     ///< seconds it runs
  Strings after;                     ///< the screen it leads to
};

TEST(Navigation, BackThroughEveryTransitionDoesNothing) {
  // Goes through the overlay and home, so it needs a game begun with the normal start-up, not one
  // opened on a level.
  const auto toPlay = [](Game& g) {
    g.ToLevelSelect();
    g.TapAt(g.MiddlePage()[0]->gameObject()->WorldPosition());
  };
  const auto won = [](Game& g) {
    g.LayOnePair();
    g.WinThePair();
  };
  // Leaving the Win dialog by Next or Retry takes 2.5 seconds, against 1.0 for a bare overlay,
  // because the dialog waits before the overlay begins.
  const std::vector<Moment> moments = {
      {"start-up overlay", [](Game&) {}, 4.0, {"Home"}},
      {"play's wait", [](Game& g) { g.Run(4.05); g.Tap("PlayButton"); }, 3.0, {"LevelSelect"}},
      {"overlay to play", toPlay, 1.0, {"Play"}},
      {"pause back", [](Game& g) { g.Tap("PauseButton"); g.Tap("PauseBack"); }, 1.0, {"LevelSelect"}},
      {"pause retry", [](Game& g) { g.Tap("PauseButton"); g.Tap("PauseRetry"); }, 1.0, {"Play"}},
      {"win next", [won](Game& g) { won(g); g.Tap("Next"); }, 2.5, {"Play"}},
      {"win retry", [won](Game& g) { won(g); g.Tap("Retry"); }, 2.5, {"Play"}},
      {"win back", [won](Game& g) { won(g); g.Tap("WinBack"); }, 1.0, {"LevelSelect"}},
  };
  for (const Moment& m : moments) {
    // Fractions of the length: 0.35 of the 4.0 second start-up is 1.4 seconds in. Every fraction
    // gets a new game, so the presses at one point cannot affect the next.
    for (double at : {0.1, 0.35, 0.6, 0.9}) {
      SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(at));
      // These three moments lie on the way from start-up to a level and need the normal start. The
      // others begin on Play, so their games open on level 1 directly.
      const bool fromStart = std::string(m.what) == "start-up overlay" || std::string(m.what) == "play's wait" ||
                             std::string(m.what) == "overlay to play";
      Game g(TipSeen, fromStart ? std::nullopt : std::optional<int>(1));
      m.start(g);
      const double started = g.eng.Now();
      g.Run(m.length * at);
      const State before = Now(g);
      ASSERT_TRUE(before.overlay);
      Back(g);
      Back(g);
      const State after = Now(g);
      EXPECT_EQ(after.screens, before.screens);
      EXPECT_EQ(after.dialogs, before.dialogs);
      // The presses take two frames, which still fit at the latest point of the shortest
      // transition: 0.9 + 2/60 is about 0.93 of 1.0 seconds.
      EXPECT_TRUE(after.overlay);
      // The rest is worked out from the game's clock because the two presses used up time as well.
      // At 0.9 of a 1.0 second transition about 0.07 remains, plus 0.05 to be past the end.
      g.Run(m.length - (g.eng.Now() - started) + 0.05);
      const State end = Now(g);
      EXPECT_EQ(end.screens, m.after);
      EXPECT_FALSE(end.overlay);
      EXPECT_EQ(end.dialogs, Strings{});
      // Arriving on Play must also clear the Pause or Win status the transition started from and
      // set the clock going.
      if (m.after == Strings{"Play"}) {
        EXPECT_EQ(end.status, kNormal);
        EXPECT_TRUE(end.clock);
      }
    }
  }
}

// ---- The last take ---------------------------------------------------------------------------

// Between the second tap of the last pair and the win dialog the cards still shrink; the table is
// already cleared, so nothing pressed then may open a layer or resume play.
struct LastTakePress {
  const char* what;
  std::function<void(Game&)> press;
};

const std::vector<LastTakePress>& LastTakePresses() {
  static const std::vector<LastTakePress> presses = {
      {"pause button", [](Game& g) { g.eng.Tap("PauseButton"); }},
      {"Escape", [](Game& g) { g.eng.PushBackKey(); }},
      {"settings", [](Game& g) { g.eng.Tap("SettingButton"); }},
      {"hint", [](Game& g) { g.eng.Tap("Hint"); }},
      {"shuffle", [](Game& g) { g.eng.Tap("Shuffle"); }},
      {"undo", [](Game& g) { g.eng.Tap("Undo"); }},
      {"highlight", [](Game& g) { g.eng.Tap("HightLightButton"); }},
      {"pause, then its back", [](Game& g) {
         g.eng.Tap("PauseButton");
         g.eng.Frame(kFrame);
         g.eng.Tap("PauseBack");
       }},
  };
  return presses;
}

/// Taps the last pair's first card, then its second; `same` presses in the frame of that tap.
void TakeLastPair(Game& g, const std::function<void(Game&)>& same = {}) {
  std::vector<engine::Rect> cards;
  for (engine::GameObject* card : g.play->AllCard) cards.push_back(card->WorldRect());
  ASSERT_EQ(cards.size(), 2u);
  g.TapAt({cards[0].x, cards[0].y});
  g.eng.TapAt({cards[1].x, cards[1].y});
  if (same) same(g);
  g.eng.Frame(kFrame);
}

TEST(Navigation, PressesInTheLastTakeLeaveOnlyTheWin) {
  for (const LastTakePress& p : LastTakePresses()) {
    for (double into : {-1.0, 0.0, 0.2, 0.45}) {  // -1: in the frame of the last tap
      SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(into));
      Game g(TipSeen, 1);
      g.LayOnePair();
      const int point = g.play->CurrentPoint();
      if (into < 0) {
        TakeLastPair(g, p.press);
      } else {
        TakeLastPair(g);
        g.Run(into);
        p.press(g);
        g.eng.Frame(kFrame);
      }
      g.Run(1.0);
      EXPECT_STATE(g, ({"Play"}), false, ({"Win"}), kWin, false);
      EXPECT_EQ(g.play->CurrentPoint(), point + g.play->PointPerMatch()) << "an aid was charged on a cleared table";
      EXPECT_FALSE(g.play->IsHightLight());
      const int won = g.play->CurrentTime();
      Back(g);  // the win's back path, to the level select
      g.Run(1.05);
      EXPECT_STATE(g, ({"LevelSelect"}), false, ({}), kWin, false);
      Back(g);  // home: nothing of the table resumes behind it
      g.Run(3.0);
      EXPECT_EQ(g.play->CurrentStatus(), kWin);
      EXPECT_EQ(g.play->CurrentTime(), won);
    }
  }
}

TEST(Navigation, LayersCloseWithTheirScreenAndAHiddenTableHoldsItsClock) {
  // Next on the last level builds its table again behind the level select.
  Game g([](engine::PreferenceStore& s) {
    TipSeen(s);
    s.SetString("USER_DATA", Progress(999));
  }, 999);
  g.LayOnePair();
  g.WinThePair();
  ASSERT_TRUE(g.Active("Win"));
  g.Tap("Next");
  g.Run(3.6);
  EXPECT_STATE(g, ({"LevelSelect"}), false, ({}), kNormal, false);
  const int time = g.play->CurrentTime(), point = g.play->CurrentPoint();
  g.Run(3.0);
  EXPECT_EQ(g.play->CurrentTime(), time) << "the hidden table's clock counted";
  EXPECT_EQ(g.play->CurrentPoint(), point) << "the hidden table's score drained";

  // A layer of the play screen switched on while another screen shows does not open.
  g.play->Pause->SetActive(true);
  EXPECT_FALSE(g.play->Pause->activeSelf());
  EXPECT_STATE(g, ({"LevelSelect"}), false, ({}), kNormal, false);
}

// ---- Random play ----------------------------------------------------------------------------------

// The screens a layer object lies on (none: over the whole canvas).
std::string ScreenOf(const engine::GameObject* o) {
  // The search begins at the object itself and ends at the nearest match. Scene names differ from
  // navigation names: Level stands for LevelSelect and PlayGame for Play.
  for (; o; o = o->parent()) {
    if (o->name == "Home") return "Home";
    if (o->name == "Level") return "LevelSelect";
    if (o->name == "PlayGame") return "Play";
  }
  return "";
}

// An inactive object ends the descent, so a layer switched on under a switched-off parent is not
// collected, just as it is not drawn.
void CollectLayerObjects(const engine::GameObject* o, std::vector<const engine::GameObject*>& out) {
  if (!o->activeSelf()) return;
  if (o->GetComponent<engine::LayerRole>()) out.push_back(o);
  for (const auto& c : o->children()) CollectLayerObjects(c.get(), out);
}

class Watcher {
 public:
  explicit Watcher(Game& g) : g_(g) {}

  /// What must hold after every frame.
  void Check(bool inputThisFrame) {
    const engine::Navigation& nav = g_.eng.scene()->navigation();
    const Strings& screens = nav.Screens();
    ASSERT_LE(screens.size(), 1u) << Describe();
    if (!nav.InTransition()) {
      ASSERT_EQ(screens.size(), 1u) << "no screen and no transition; " << Describe();
    }

    // The navigation says what is drawn: the screens at full opacity, the dialogs switched on.
    Strings drawn;
    for (const auto& [name, c] : {std::pair<std::string, const engine::Component*>{"Home", g_.home},
                                  {"LevelSelect", g_.select},
                                  {"Play", g_.play}})
      if (g_.Group(c)->alpha == 1.0f) drawn.push_back(name);
    Strings listed = screens;
    std::sort(listed.begin(), listed.end());
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(listed, drawn) << Describe();
    std::vector<const engine::GameObject*> on;
    CollectLayerObjects(g_.eng.scene()->root(), on);
    std::vector<const engine::GameObject*> open;
    for (const auto& l : nav.Layers()) open.push_back(l.object);
    std::sort(on.begin(), on.end());
    std::sort(open.begin(), open.end());
    ASSERT_EQ(on, open) << Describe();

    // No dialog waits on a hidden screen: outside a transition every layer's screen shows, and
    // between screens none belongs to a screen hidden behind another. The layers open belong to
    // one screen at most.
    std::set<std::string> layerScreens;
    for (const auto& l : nav.Layers()) {
      const std::string screen = ScreenOf(l.object);
      if (!screen.empty()) ASSERT_EQ(l.screen, screen) << l.role << " lies on " << screen << "; " << Describe();
      if (!l.screen.empty()) layerScreens.insert(l.screen);
      if (!nav.InTransition() || !screens.empty())
        ASSERT_TRUE(l.screen.empty() || nav.Showing(l.screen)) << l.role << " open on hidden " << l.screen << "; " << Describe();
    }
    ASSERT_LE(layerScreens.size(), 1u) << "dialogs of two screens; " << Describe();

    // A won table shows its win and nothing that pauses or resumes it.
    const GameStatus status = g_.play->CurrentStatus();
    ASSERT_FALSE(nav.IsOpen("Pause") && (nav.IsOpen("Win") || status == GameStatus::Win)) << "pause beside a win; " << Describe();
    if (nav.IsOpen("Win")) {
      ASSERT_EQ(status, GameStatus::Win) << "the win's table plays on; " << Describe();
      ASSERT_FALSE(nav.IsOpen("Settings")) << Describe();
    }
    if (nav.IsOpen("Pause")) ASSERT_EQ(status, GameStatus::Pause) << Describe();

    // The clock never runs behind a dialog (the tip page aside).
    const bool covered = nav.OpenBesides({"Tip"});
    const int time = g_.play->CurrentTime();
    if (covered && wasCovered_ && !inputThisFrame) {
      ASSERT_LE(time, lastTime_) << "the clock ran behind " << Describe();
    }
    // It counts on the play screen, or on the way to it, never behind another screen.
    const bool elsewhere = !screens.empty() && !nav.Showing("Play");
    if (elsewhere && wasElsewhere_ && !inputThisFrame) {
      ASSERT_LE(time, lastTime_) << "the clock ran on a hidden table; " << Describe();
      ASSERT_GE(g_.play->CurrentPoint(), lastPoint_) << "the score drained on a hidden table; " << Describe();
    }

    // Nor does it stand still while the table takes taps.
    const bool takesTaps = nav.Showing("Play") && !nav.InTransition() && nav.Layers().empty() &&
                           g_.play->CurrentStatus() == GameStatus::Normal;
    if (!takesTaps) {
      stretchFrom_.reset();
    } else if (!stretchFrom_) {
      stretchFrom_ = g_.eng.Now();
      stretchTime_ = time;
    } else if (g_.eng.Now() - *stretchFrom_ > 1.05) {
      ASSERT_GT(time, stretchTime_) << "the clock stood still while the table took taps; " << Describe();
      stretchFrom_ = g_.eng.Now();
      stretchTime_ = time;
    }
    wasCovered_ = covered;
    wasElsewhere_ = elsewhere;
    lastTime_ = time;
    lastPoint_ = g_.play->CurrentPoint();
    const bool moving = nav.InTransition();
    edge = moving != wasMoving_;
    wasMoving_ = moving;
    for (const auto& l : nav.Layers()) seen.insert(l.role);
    for (const auto& n : screens) seen.insert(n);
  }

  // The assertions stream this text on failure alone, so passing frames do not pay for building
  // it.
  std::string Describe() const {
    const engine::Navigation& nav = g_.eng.scene()->navigation();
    std::string s = "screens:";
    for (const auto& n : nav.Screens()) s += " " + n;
    s += nav.InTransition() ? " (transition)" : "";
    s += " layers:";
    for (const auto& l : nav.Layers()) s += " " + l.role;
    s += " status " + std::to_string(static_cast<int>(g_.play->CurrentStatus())) + " after: " + last;
    return s;
  }

  std::string last;
  std::set<std::string> seen;  ///< every screen and layer the run went through
  bool edge = false;           ///< a transition began or ended in the frame just checked

 private:
  Game& g_;
  bool wasCovered_ = false;
  bool wasElsewhere_ = false;
  bool wasMoving_ = false;
  int lastTime_ = 0;
  int lastPoint_ = 0;
  // Game time at which the current stretch of taking taps began; empty while the table takes none.
  std::optional<double> stretchFrom_;
  int stretchTime_ = 0;
};

struct RunFigures {
  int events = 0, wins = 0, lastTakePresses = 0, edgePresses = 0;
};

RunFigures RandomRun(std::uint32_t seed, int events) {
  Game g([](engine::PreferenceStore& s) { s.SetString("USER_DATA", Progress(5)); });
  engine::Random pick(seed);
  Watcher w(g);
  RunFigures figures;
  const std::vector<std::string> buttons = {
      "PlayButton", "SettingButtonHome", "QuitButton", "QuitNo",  "SettingsClose", "BgLeft",    "HighlightSwitch",
      "LevelBack",  "PauseButton",       "SettingButton", "Resume", "PauseRetry",  "PauseBack", "Next",
      "Retry",      "WinBack",           "TipClose",   "TipNext", "RateLater",     "Hint",      "Undo",
      "Shuffle",    "HightLightButton",  "BgPlay"};
  // A press of any kind: a named button (wherever it lies: a dialog over it takes the tap), or
  // the back key. Pushed now, delivered with the next frame.
  const auto press = [&] {
    if (pick.Range(0, 4) == 0) {
      w.last += " + Escape";
      g.eng.PushBackKey();
      return;
    }
    const std::string& name = buttons[static_cast<std::size_t>(pick.Range(0, static_cast<int>(buttons.size())))];
    w.last += " + " + name;
    g.eng.Tap(name);
  };
  // One frame. Right after either edge of a transition, often a press in this frame too.
  const auto frame = [&](bool input) {
    if (w.edge && pick.Range(0, 2) == 0) {
      w.last += " (at a transition's edge)";
      press();
      ++figures.edgePresses;
      input = true;
    }
    const bool won = g.play->CurrentStatus() == GameStatus::Win;
    g.eng.Frame(kFrame);
    w.Check(input);
    if (!won && g.play->CurrentStatus() == GameStatus::Win) ++figures.wins;
  };
  for (int i = 0; i < events && !::testing::Test::HasFatalFailure(); ++i) {
    ++figures.events;
    const int kind = pick.Range(0, 20);
    if (kind < 6) {
      w.last = "tap";
      press();
      frame(true);
    } else if (kind < 7) {
      w.last = "level button";
      const auto page = g.MiddlePage();
      if (!page.empty()) g.eng.TapAt(page[static_cast<std::size_t>(pick.Range(0, 3))]->gameObject()->WorldPosition());
      frame(true);
    } else if (kind < 16) {  // free pairs, as a player who sees them takes them, often up to the win
      const int pairs = pick.Range(0, 2) == 0 ? 40 : pick.Range(1, 21);
      for (int n = 0; n < pairs && !::testing::Test::HasFatalFailure(); ++n) {
        w.last = "pair";
        const auto pair = game::board::HintPair(g.play->table());
        if (!pair) break;
        const bool lastPair = game::board::CardsOnTable(g.play->table()) == 2;
        for (int id : {pair->first, pair->second}) {
          const engine::Rect r = g.play->AllCard[static_cast<std::size_t>(id)]->WorldRect();
          g.eng.TapAt({r.x, r.y});
        }
        // The last pair: a press in the frame of its tap, or at some moment while it is taken.
        const int pressAt = lastPair ? pick.Range(0, 40) : -1;
        if (pressAt == 0) {
          press();
          ++figures.lastTakePresses;
        }
        frame(true);
        for (int f = 1; f < 40 && !::testing::Test::HasFatalFailure(); ++f) {  // it flies off
          if (f == pressAt) {
            w.last = "in the last take";
            press();
            ++figures.lastTakePresses;
          }
          frame(f == pressAt);
        }
      }
    } else if (kind < 17) {
      w.last = "Escape";
      g.eng.PushBackKey();
      frame(true);
    } else {
      w.last = "wait";
      const int frames = pick.Range(1, 120);
      for (int f = 0; f < frames && !::testing::Test::HasFatalFailure(); ++f) frame(false);
    }
  }
  // The run went everywhere the game goes.
  for (const char* place : {"Home", "LevelSelect", "Play", "QuitGame", "Settings", "Pause", "Tip", "Win"})
    EXPECT_TRUE(w.seen.count(place)) << place << " never reached";
  return figures;
}

TEST(Navigation, RandomPlayNeverLeavesAStateNoScreenShows) {
  for (std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const RunFigures f = RandomRun(seed, 3000);
    if (HasFatalFailure()) return;
    RecordProperty("run" + std::to_string(seed), std::to_string(f.events) + " events, " + std::to_string(f.wins) +
                                                     " wins, " + std::to_string(f.lastTakePresses) + " presses in a last take, " +
                                                     std::to_string(f.edgePresses) + " at a transition's edge");
    // Each kind of moment was reached, so the checks above saw it.
    EXPECT_GT(f.wins, 0);
    EXPECT_GT(f.lastTakePresses, 0);
    EXPECT_GT(f.edgePresses, 0);
  }
}

}  // namespace
}  // namespace screens_test
