/*
 * Wires an engine to test doubles and source-tree assets, then drives it for a test. The
 * constructor points the engine's services at this object's members or at the caller's
 * replacements. The first Load() registers the scenes, and the lookups then read the engine's
 * current scene and services.
 */
#include "whole_game.hpp"

#include "audio/sound_manager.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "test_support.hpp"

#include <string>
#include <utility>

namespace test_support {

WholeGame::WholeGame(WholeGameSetup setup)
    : startup(std::move(setup.startup)),
      config(std::move(setup.game)),
      rng(setup.seed),
      looks(setup.looksSeed ? *setup.looksSeed : engine::CosmeticSeed(setup.seed)) {
  // The services keep raw pointers into this object, and openUrl captures this, so the run must
  // stay at one address.
  eng.services.prefs = setup.store ? setup.store : &store;
  eng.services.random = &rng;
  eng.services.cosmetic = &looks;
  eng.services.audio = setup.audio ? setup.audio : &audio;
  eng.services.readResource = ReadAsset;
  eng.services.openUrl = [this](std::string_view url) { opened.emplace_back(url); };
  if (!setup.language.empty()) eng.services.device.language = setup.language;
}

void WholeGame::Load(std::string_view scene) {
  // Repeated loads reuse one registration. The start-up's scenes go in first, so index 0 below is
  // theirs when startup is set.
  if (!registered_) {
    registered_ = true;
    if (startup) startup::RegisterStartupScenes(eng, *startup);
    scenes::RegisterGameScenes(eng, config);
  }
  if (scene.empty()) eng.LoadScene(0);
  else eng.LoadScene(scene);
}

void WholeGame::Start(std::string_view scene) {
  Load(scene);
  eng.Frame(kFrame);
}

engine::GameObject* WholeGame::Find(std::string_view name) { return eng.scene() ? eng.scene()->Find(name) : nullptr; }

game::flow::screens::SceneManager* WholeGame::screens() const {
  return game::flow::screens::SceneManager::instance(eng.services);
}

audio::SoundManager* WholeGame::sound() const { return audio::SoundManager::instance(eng.services); }

int WholeGame::Played(std::string_view clip) const {
  const std::string path = "sounds/" + std::string(clip) + ".wav";
  int n = 0;
  for (const auto& c : audio.played) n += c == path;
  return n;
}

}  // namespace test_support
