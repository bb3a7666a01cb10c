// Input through the real event loop: SDL events pushed while the window runs reach the scene's
// buttons and the back key, closing the window ends the run, and an idle window sleeps.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "engine/sdl/viewport.hpp"
#include "engine/sdl/window.hpp"
#include "sdl_fixture.hpp"

using namespace engine;
using namespace sdltest;

namespace {

/// Runs a script once, in its first frame update (the window and SDL's event queue exist by then;
/// Start runs already when the scene is loaded, before the window opens).
class Script : public ComponentT<Script> {
 public:
  std::function<void()> fn;
  void Update(float) override {
    if (fn) std::exchange(fn, {})();
  }
};

/// Counts the frames in which the back key was seen.
class BackWatch : public ComponentT<BackWatch> {
 public:
  int* seen = nullptr;
  void Update(float) override {
    if (engine().BackKeyDown()) ++*seen;
  }
};

constexpr int kWin = 640;
// The button sits right of centre and up; the window is 640 x 640, canvas scale 0.5.
constexpr Rect kButton{150, 300, 200, 120};

sdl::Viewport WindowView() { return sdl::Viewport::Fit({720, 1280}, kWin, kWin); }

SDL_Event Mouse(Uint32 type, Vec2 canvas, Uint32 which = 0) {
  const Vec2 p = WindowView().CanvasToPoint(canvas);
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = static_cast<int>(p.x);
    e.motion.y = static_cast<int>(p.y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
  }
  return e;
}

SDL_Event Finger(Uint32 type, Vec2 canvas, SDL_FingerID id = 7) {
  const Vec2 p = WindowView().CanvasToPoint(canvas);
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = p.x / kWin;
  e.tfinger.y = p.y / kWin;
  return e;
}

SDL_Event KeyEvent(SDL_Keycode k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = k;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

struct Result {
  int taps = 0;
  int backs = 0;
  double gameTime = 0;
  std::uint64_t frames = 0;
};

/// Builds a scene with one button, pushes `events` on the first frame and runs the window:
/// fixed frames for `runSeconds`, or (nullopt) on the real clock until something quits.
Result RunWith(std::vector<SDL_Event> events, std::optional<double> runSeconds = 0.25,
               std::function<void(Engine&, Scene&)> extra = {}) {
  UseHeadlessDrivers();
  Result res;
  Engine eng;
  eng.RegisterScene("input", [&](Scene& s) {
    GameObject* b = s.root()->AddChild("button");
    b->localPosition = {kButton.x, kButton.y};
    b->size = {kButton.w, kButton.h};
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.push_back([&] { ++res.taps; });
    GameObject* host = s.root()->AddChild("script");
    host->AddComponent<BackWatch>()->seen = &res.backs;
    host->AddComponent<Script>()->fn = [&, events] {
      for (SDL_Event e : events) SDL_PushEvent(&e);
    };
    if (extra) extra(eng, s);
  });
  eng.LoadScene(0);
  sdl::WindowOptions opt;
  opt.width = opt.height = kWin;
  opt.runSeconds = runSeconds;
  opt.audio = false;
  EXPECT_EQ(sdl::Run(eng, opt), 0);
  res.gameTime = eng.Now();
  res.frames = eng.frameCount();
  return res;
}

constexpr Vec2 kOn{kButton.x, kButton.y};
constexpr Vec2 kOff{-200, -300};
constexpr Vec2 kOnBar{-500, 300};  // left of the canvas, on the letterbox bar

}  // namespace

TEST(WindowInput, PointerEventsBecomeTaps) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int taps;
  };
  const std::vector<Case> cases = {
      {"mouse press and release", {Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn)}, 1},
      {"two clicks", {Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn),
                      Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn)}, 2},
      {"released elsewhere", {Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOff)}, 0},
      {"dragged off", {Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEMOTION, kOff), Mouse(SDL_MOUSEBUTTONUP, kOff)}, 0},
      {"finger", {Finger(SDL_FINGERDOWN, kOn), Finger(SDL_FINGERUP, kOn)}, 1},
      // SDL doubles every touch as a mouse event: one touch must stay one tap.
      {"finger with its mouse echo", {Finger(SDL_FINGERDOWN, kOn), Mouse(SDL_MOUSEBUTTONDOWN, kOn, SDL_TOUCH_MOUSEID),
                                      Finger(SDL_FINGERUP, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn, SDL_TOUCH_MOUSEID)}, 1},
      // A second finger while the first is down is ignored, and its release does not end the press.
      {"second finger", {Finger(SDL_FINGERDOWN, kOn, 1), Finger(SDL_FINGERDOWN, kOff, 2),
                         Finger(SDL_FINGERUP, kOff, 2), Finger(SDL_FINGERUP, kOn, 1)}, 1},
      {"press on the bar", {Mouse(SDL_MOUSEBUTTONDOWN, kOnBar), Mouse(SDL_MOUSEBUTTONUP, kOn)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWith(c.events).taps, c.taps);
  }
}

TEST(WindowInput, TheMouseLightsButtonsWithoutAPressAndAFingerLeavesNoneLit) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool litAtTheEnd;
  };
  SDL_Event hover = Mouse(SDL_MOUSEMOTION, kOn);
  hover.motion.state = 0;  // no button held
  SDL_Event away = Mouse(SDL_MOUSEMOTION, kOff);
  away.motion.state = 0;
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  const std::vector<Case> cases = {
      {"mouse over the button", {hover}, true},
      {"and away again", {hover, away}, false},
      {"and out of the window", {hover, leave}, false},
      {"clicked: still under the mouse", {Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn)}, true},
      {"tapped by a finger", {Finger(SDL_FINGERDOWN, kOn), Finger(SDL_FINGERUP, kOn)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool lit = false;
    RunWith(c.events, 0.25, [&lit](Engine&, Scene& s) {
      struct Watch : ComponentT<Watch> {
        bool* lit = nullptr;
        void Update(float) override { *lit = loadedEngine()->scene()->hovered() != nullptr; }
      };
      s.root()->AddChild("watch")->AddComponent<Watch>()->lit = &lit;
    });
    EXPECT_EQ(lit, c.litAtTheEnd);
  }
}

TEST(WindowInput, EscapeAndAndroidBackAreTheBackKey) {
  EXPECT_EQ(RunWith({KeyEvent(SDLK_ESCAPE)}).backs, 1);
  EXPECT_EQ(RunWith({KeyEvent(SDLK_AC_BACK)}).backs, 1);
  EXPECT_EQ(RunWith({KeyEvent(SDLK_SPACE)}).backs, 0);
  SDL_Event repeat = KeyEvent(SDLK_ESCAPE);
  repeat.key.repeat = 1;  // a held key is one press
  EXPECT_EQ(RunWith({KeyEvent(SDLK_ESCAPE), repeat}).backs, 1);
  EXPECT_EQ(RunWith({KeyEvent(SDLK_F11), KeyEvent(SDLK_F11), KeyEvent(SDLK_ESCAPE)}).backs, 1);  // fullscreen and back
}

TEST(WindowInput, GameKeysAndWheelNotchesReachTheFrame) {
  std::vector<KeyPress> keys;
  int wheel = 0;
  auto watch = [&](Engine& eng, Scene& s) {
    struct Watch : ComponentT<Watch> {
      Engine* e = nullptr;
      std::vector<KeyPress>* keys = nullptr;
      int* wheel = nullptr;
      void Update(float) override {
        for (const KeyPress& k : e->KeysDown()) keys->push_back(k);
        *wheel += e->WheelNotches();
      }
    };
    auto* c = s.root()->AddChild("watcher")->AddComponent<Watch>();
    c->e = &eng;
    c->keys = &keys;
    c->wheel = &wheel;
  };
  SDL_Event ctrlZ = KeyEvent(SDLK_z);
  ctrlZ.key.keysym.mod = KMOD_LCTRL;
  SDL_Event held = KeyEvent(SDLK_LEFT);
  held.key.repeat = 1;
  SDL_Event up{}, down{};
  up.type = down.type = SDL_MOUSEWHEEL;
  up.wheel.y = 2;
  down.wheel.y = -1;
  const Result r = RunWith({KeyEvent(SDLK_LEFT), held, KeyEvent(SDLK_RETURN), ctrlZ, KeyEvent(SDLK_F1), up, down,
                            KeyEvent(SDLK_ESCAPE)}, 0.25, [&](Engine& eng, Scene& s) {
                              s.Find("button")->GetComponent<Button>()->focusable = false;  // every key is the frame's
                              watch(eng, s);
                            });
  ASSERT_EQ(keys.size(), 3u);  // the repeat, F1 and Escape are not game keys
  EXPECT_EQ(keys[0].key, engine::Key::Left);
  EXPECT_EQ(keys[1].key, engine::Key::Enter);
  EXPECT_EQ(keys[2].key, engine::Key::Letter);
  EXPECT_EQ(keys[2].letter, 'z');
  EXPECT_TRUE(keys[2].ctrl);
  EXPECT_FALSE(keys[0].ctrl);
  EXPECT_EQ(wheel, 1);
  EXPECT_EQ(r.backs, 1);
}

TEST(WindowInput, KeysTheFocusUsesAreNotSeenAgainByTheFrame) {
  std::vector<KeyPress> keys;
  SDL_Event u = KeyEvent(SDLK_u);
  const Result r = RunWith({KeyEvent(SDLK_TAB), KeyEvent(SDLK_RETURN), KeyEvent(SDLK_LEFT), u}, 0.25,
                           [&](Engine& eng, Scene& s) {
                             struct Watch : ComponentT<Watch> {
                               Engine* e = nullptr;
                               std::vector<KeyPress>* keys = nullptr;
                               void Update(float) override {
                                 for (const KeyPress& k : e->KeysDown()) keys->push_back(k);
                               }
                             };
                             auto* w = s.root()->AddChild("watcher")->AddComponent<Watch>();
                             w->e = &eng;
                             w->keys = &keys;
                           });
  // Tab rings the one button, Enter presses it; Left finds nothing that way and "u" is no
  // button's key: those two are the frame's.
  EXPECT_EQ(r.taps, 1);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, engine::Key::Left);
  EXPECT_EQ(keys[1].letter, 'u');
}

TEST(WindowInput, ClosingTheWindowEndsTheRun) {
  const Result r = RunWith({Quit()}, 5.0);
  EXPECT_LT(r.gameTime, 1.0);
}

TEST(WindowInput, OnTheRealClockATapWakesTheSleepingLoop) {
  // Nothing is due, so the loop sleeps until input; the tap quits. A safety call ends a broken run.
  const Result r = RunWith({Mouse(SDL_MOUSEBUTTONDOWN, kOn), Mouse(SDL_MOUSEBUTTONUP, kOn)}, std::nullopt,
                           [](Engine& eng, Scene& s) {
                             s.Find("button")->GetComponent<Button>()->onClick.push_back([&eng] { eng.Quit(); });
                             eng.timeline().DelayedCall(10.0f, [&eng] { eng.Quit(); });
                           });
  EXPECT_EQ(r.taps, 1);
}

TEST(WindowInput, AnIdleWindowSleepsUntilTheNextDueCall) {
  // One delayed call 0.6 s away and nothing else: a loop that sleeps runs a handful of frames,
  // one that spins runs thousands. The game clock still follows the real time slept.
  const Result r = RunWith({}, std::nullopt, [](Engine& eng, Scene&) {
    eng.timeline().DelayedCall(0.6f, [&eng] { eng.Quit(); });
  });
  EXPECT_GE(r.gameTime, 0.6 - 1e-6);
  EXPECT_LT(r.frames, 30u);
}

TEST(WindowInput, WithoutASoundDeviceTheRunGetsASilentOneAndPutsTheOldBack) {
  UseHeadlessDrivers();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  Engine eng;
  bool silentInRun = false;
  eng.RegisterScene("s", [&](Scene& s) {
    s.root()->AddChild("probe")->AddComponent<Script>()->fn = [&] {
      silentInRun = dynamic_cast<NullAudioDevice*>(eng.services.audio) != nullptr;
    };
  });
  eng.LoadScene(0);
  sdl::WindowOptions opt;
  opt.width = opt.height = 64;
  opt.runSeconds = 0.05;
  opt.audio = true;
  EXPECT_EQ(sdl::Run(eng, opt), 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(silentInRun);
  EXPECT_EQ(log.Count("no sound"), 1);
  EXPECT_EQ(eng.services.audio, nullptr);
}
