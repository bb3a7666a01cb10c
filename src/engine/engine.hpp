#pragma once
// The engine: what the game asks of the platform. One instance per run (tests make their own);
// components reach it through their scene (Component::engine() and friends), never a global.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include <concepts>

#include "engine/audio.hpp"
#include "engine/focus.hpp"
#include "engine/http.hpp"
#include "engine/keys.hpp"
#include "engine/math.hpp"
#include "engine/preferences.hpp"
#include "engine/random.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"
#include "engine/timeline.hpp"

namespace engine {

/// Facts about the device and the installed application.
struct DeviceFacts {
  std::string language = "English";  ///< an English language name ("English", "Russian", ...)
  std::string platform = "Linux";
  std::string applicationId = "org.tilematch.game";  ///< the store's id for the game
  std::string publisherName = "TilematchStudio";     ///< the store's name for its maker
  /// The screen (the window on the desktop) in pixels; the front end keeps it current.
  int screenWidth = 720;
  int screenHeight = 1280;
};

/// Opens a web or store link outside the game; true when a program was started for it. A stand-in
/// that answers nothing (returns void) counts as having opened every link.
class UrlOpener {
 public:
  UrlOpener() = default;
  template <typename F>
    requires std::invocable<F&, std::string_view>
  UrlOpener(F f) {  // NOLINT: converts from any callable, as std::function does
    if constexpr (std::is_void_v<std::invoke_result_t<F&, std::string_view>>)
      fn_ = [f = std::move(f)](std::string_view url) mutable {
        f(url);
        return true;
      };
    else
      fn_ = std::move(f);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator()(std::string_view url) const { return fn_(url); }

 private:
  std::function<bool(std::string_view)> fn_;
};

/// The services a run provides. Pointers are owned by whoever set up the run (main or a test).
struct Services {
  PreferenceStore* prefs = nullptr;
  /// The rules' stream: layouts, pictures, shuffles, re-lays. Only the rules draw from it.
  Random* random = nullptr;
  /// The looks' stream (shading and other cosmetics), seeded from the same seed as `random`
  /// (see CosmeticSeed) so that no display setting changes a deal. None: the engine's own,
  /// with a fixed seed.
  Random* cosmetic = nullptr;
  AudioDevice* audio = nullptr;
  DeviceFacts device;
  /// Reads a resource (path relative to the assets folder); nullopt when missing.
  std::function<std::optional<std::string>(std::string_view)> readResource;
  /// Opens a web or store link outside the game.
  UrlOpener openUrl;
  /// HTTP GET in the background; results are delivered at the start of each frame.
  http::Http* http = nullptr;
  /// Timers kept outside the scene on the game clock (the simulated ads SDK of a headless run):
  /// called at the start of each frame with the game time, before input and the scene.
  std::function<void(double)> gameClockTimers;
  /// The run's shared state, owned here and destroyed with the engine (after its scene). Reached
  /// also through a const Services: it is the run's store of state, not part of the wiring.
  mutable Registry registry;
};

using SceneBuilder = std::function<void(Scene&)>;


class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Services services;

  /// The engine this thread is running: the one whose frame or scene load is under way, else the
  /// oldest made on this thread and not yet destroyed. The subsystems' named accessors (the screens' manager, the
  /// sound, ...) reach their run's state through it; nullptr when there is none.
  static Engine* InUse();
  /// Makes an engine the one in use on this thread until the scope ends (a test driving two).
  class InUseScope {
   public:
    explicit InUseScope(Engine& e);
    ~InUseScope();
    InUseScope(const InUseScope&) = delete;
    InUseScope& operator=(const InUseScope&) = delete;

   private:
    Engine* previous_;
  };
  /// The looks' stream: services.cosmetic, or the engine's own when the run set none.
  Random& cosmeticRandom() { return services.cosmetic ? *services.cosmetic : ownCosmetic_; }

  Timeline& timeline() { return timeline_; }
  /// The keyboard focus among the scene's buttons; it acts on the keys before components see them.
  KeyboardFocus& focus() { return focus_; }
  const KeyboardFocus& focus() const { return focus_; }
  Scene* scene() { return scene_.get(); }

  /// Registers a scene; its position is the order of registration.
  void RegisterScene(std::string name, SceneBuilder builder);
  /// Replaces the current scene at the end of this frame (at once when no frame is running).
  void LoadScene(int position);
  void LoadScene(std::string_view name);
  int ScenePosition(std::string_view name) const;

  /// Input as the front end hands it over, for a recording of the run.
  struct InputEvent {
    enum class Kind { Down, Move, Up, Leave, Back, Key, Wheel, Fullscreen } kind;
    Vec2 p{};
    KeyPress key{};
    int notches = 0;
  };
  /// Sees every input pushed below (and the front end's fullscreen key); none: nothing recorded.
  std::function<void(const InputEvent&)> inputObserver;
  void Observe(const InputEvent& e) const {
    if (inputObserver) inputObserver(e);
  }

  // Input from the front end, in canvas units; delivered at the start of the next frame.
  void PushPointerDown(Vec2 p);
  void PushPointerMove(Vec2 p);
  void PushPointerUp(Vec2 p);
  /// The mouse left the window, or a finger was lifted: no button stays lit under it.
  void PushPointerLeave();
  void PushBackKey();
  /// True during the frame after the back key was pressed.
  bool BackKeyDown() const { return backDown_; }
  void PushKey(KeyPress k);
  /// Mouse wheel notches: positive away from the player (up), negative towards.
  void PushWheel(int notches);
  /// The keys pressed since the last frame that the keyboard focus did not use, in order; valid
  /// during this frame.
  const std::vector<KeyPress>& KeysDown() const { return keysDown_; }
  /// True when `k` (and for letters, that letter) is among KeysDown().
  bool KeyPressed(Key k, char letter = 0) const;
  /// Wheel notches since the last frame (sum).
  int WheelNotches() const { return wheel_; }

  /// One frame: input, pending starts, updates, tweens and routines, destruction, scene switch.
  void Frame(double dt);
  std::uint64_t frameCount() const { return frames_; }
  double Now() const { return timeline_.Now(); }

  /// A component that animates in its update asks for the next frame too.
  void RequestFrame() { frameRequested_ = true; }
  /// A slow animation (a coin turning, a spinner) asks for its next frame this far ahead, so an
  /// idle window wakes at the rate the animation needs rather than the display's.
  void RequestFrameIn(double seconds) {
    if (!frameWanted_ || seconds < *frameWanted_) frameWanted_ = seconds;
  }
  /// Seconds until the next frame must run (0: right away; nullopt: only on input).
  std::optional<double> NextWakeIn() const;

  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Test and bot helpers: they go through the same routing as a finger would.
  /// Presses and releases at the centre of the named object (nullptr: none found).
  GameObject* Tap(std::string_view objectName);
  void TapAt(Vec2 p);
  /// Runs frames of `step` seconds until `seconds` of game time have passed.
  void RunFor(double seconds, double step = 1.0 / 60.0);

 private:
  void SwitchScene();
  void BuildPendingScene();

  struct Input {
    enum class Kind { Down, Move, Up, Leave, Back, Key, Wheel } kind;
    Vec2 p;
    KeyPress key{};
    int notches = 0;
  };
  struct Entry {
    std::string name;
    SceneBuilder build;
  };
  Timeline timeline_;
  std::unique_ptr<Scene> scene_;
  std::vector<Entry> registry_;
  std::optional<int> pendingScene_;
  std::deque<Input> input_;
  bool inFrame_ = false;
  bool switching_ = false;  ///< a scene is being built and started
  bool backDown_ = false;
  std::vector<KeyPress> keysDown_;
  KeyboardFocus focus_;
  int wheel_ = 0;
  bool frameRequested_ = false;
  std::optional<double> frameWanted_;
  bool quit_ = false;
  std::uint64_t frames_ = 0;
  Random ownCosmetic_{CosmeticSeed(0)};
};

}  // namespace engine
