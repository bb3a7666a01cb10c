#pragma once
// The whole game, headless, as a player's run has it: one engine with the game's scenes (the
// start-up's first when asked), a store, a silent sound device that keeps time, the rules' and the
// looks' random streams, the assets of the source tree, and the links the game asked to open.
// A test tunes the services and the scenes' configuration after construction and before the first
// Load() or Start(), which registers the scenes; two of these side by side are two runs that share
// nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counting_store.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "scenes/game_scenes.hpp"
#include "startup/startup_scenes.hpp"

namespace audio {
class SoundManager;
}
namespace game::flow::screens {
class SceneManager;
}

namespace test_support {

/// How a run is set up; the defaults are a first start on a fresh store.
struct WholeGameSetup {
  /// The rules' stream.
  std::uint32_t seed = 7;
  /// The looks' stream; none: the one a run derives from `seed`.
  std::optional<std::uint32_t> looksSeed;
  /// The store, which must outlive the run; none: the run's own in memory (`store`).
  engine::PreferenceStore* store = nullptr;
  /// The sound device, which must outlive the run; none: the run's own silent one (`audio`).
  engine::AudioDevice* audio = nullptr;
  /// The device's language; empty: the engine's default.
  std::string language;
  /// The consent and splash scenes before the game's, as the program registers them.
  std::optional<startup::StartupConfig> startup;
  scenes::GameConfig game;
};

/// A first start whose rules' stream has `seed`.
inline WholeGameSetup Seeded(std::uint32_t seed) {
  WholeGameSetup s;
  s.seed = seed;
  return s;
}

class WholeGame {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit WholeGame(WholeGameSetup setup = {});
  WholeGame(const WholeGame&) = delete;
  WholeGame& operator=(const WholeGame&) = delete;

  /// Loads the named scene, or the first (the consent's or the game's); it is built at once,
  /// before any frame.
  void Load(std::string_view scene = {});
  /// Loads as Load() does and runs one frame.
  void Start(std::string_view scene = {});

  /// The run's store: the one set up, else its own.
  engine::PreferenceStore& prefs() { return *eng.services.prefs; }
  /// The named object of the current scene, or nullptr.
  engine::GameObject* Find(std::string_view name);
  /// The run's screens' manager and sound manager; nullptr while no game scene is loaded.
  game::flow::screens::SceneManager* screens() const;
  audio::SoundManager* sound() const;
  /// How often the silent device started the clip "sounds/<clip>.wav".
  int Played(std::string_view clip) const;

  /// The scenes as they will be registered.
  std::optional<startup::StartupConfig> startup;
  scenes::GameConfig config;

  // Declared before the engine: they outlive its scene.
  CountingStore store;
  engine::NullAudioDevice audio;
  engine::Random rng;
  engine::Random looks;
  engine::Engine eng;
  /// The links the game asked to open, in order.
  std::vector<std::string> opened;

 private:
  bool registered_ = false;
};

}  // namespace test_support
