#pragma once
// The real game scene, headless (the whole-game fixture), from its start-up on: the overlay,
// home, the level select, the play screen and their dialogs, driven by taps through the scene's
// hit test and by game time.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_manager.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/ui.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "game/flow/screens/tip_controller.hpp"
#include "game/flow/screens/win_game_controller.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "scenes/game_scenes.hpp"
#include "settings/setting_sound_controller.hpp"
#include "counting_store.hpp"
#include "test_support.hpp"
#include "whole_game.hpp"

namespace screens_test {

using game::board::Board;
using game::board::CardBase;
using game::board::GameStatus;
using game::board::view::PlayGameController;
using game::flow::screens::HomeController;
using game::flow::screens::LevelController;
using game::flow::screens::LoadingController;
using game::flow::screens::SceneManager;
using game::flow::screens::TemplateLevelController;
using settings::SettingSoundController;

constexpr double kFrame = test_support::WholeGame::kFrame;

using test_support::CountingStore;

using test_support::ReadAsset;

/// The record text of a store where levels 1 to `unlocked` are open, each won with `stars`.
inline std::string Progress(int unlocked, int stars = 0) {
  std::string s;
  for (int level = 1; level <= 999; ++level)
    s += "+" + std::string(level <= unlocked ? "1" : "0") + "-" + std::to_string(level < unlocked ? stars : 0) + "-" +
         std::to_string(level < unlocked && stars > 0 ? 5000 : 0);
  return s;
}

class Game : public test_support::WholeGame {
 public:
  /// Starts the scene with what `seed` puts in the store first; no level: the normal start-up.
  explicit Game(std::function<void(engine::PreferenceStore&)> seed = {}, std::optional<int> level = std::nullopt,
                std::shared_ptr<AdMobWrapper::sdk::AdsSdk> ads = {},
                std::function<void(engine::Scene&)> addAdsView = {},
                std::function<void(engine::Engine&)> beforeStart = {})
      : WholeGame(Setup(level, std::move(ads), std::move(addAdsView))) {
    if (seed) seed(store);
    if (beforeStart) beforeStart(eng);
    Start();
    sm = screens();
    play = sm->PlayGameController;
    home = sm->HomeController;
    select = sm->LevelController;
    loading = sm->LoadingController;
  }

  template <class T>
  T* Get(std::string_view name) {
    engine::GameObject* o = Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  engine::PanelGroup* Group(const engine::Component* c) { return c->gameObject()->GetComponent<engine::PanelGroup>(); }
  bool Shown(const engine::Component* c) {
    const engine::PanelGroup* g = Group(c);
    return g->alpha == 1.0f && g->blocksRaycasts && g->gameObject()->localPosition == engine::Vec2{0, 0};
  }
  bool Hidden(const engine::Component* c) {
    const engine::PanelGroup* g = Group(c);
    return g->alpha == 0.0f && !g->blocksRaycasts && g->gameObject()->localPosition == engine::Vec2{10000, 10000};
  }
  bool Active(std::string_view name) {
    engine::GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  /// A tap on the named object's centre through the hit test; fails the test if it is missing.
  void Tap(std::string_view name) {
    EXPECT_NE(eng.Tap(name), nullptr) << name;
    eng.Frame(kFrame);
  }
  void TapAt(engine::Vec2 p) {
    eng.TapAt(p);
    eng.Frame(kFrame);
  }
  /// A sideways drag on the level select by `dx` canvas units, released where it ends.
  void Drag(float dx) {
    const engine::Vec2 from{0, 100};
    eng.PushPointerDown(from);
    eng.PushPointerMove({from.x + dx / 2, from.y});
    eng.PushPointerMove({from.x + dx, from.y});
    eng.PushPointerUp({from.x + dx, from.y});
    eng.Frame(kFrame);
  }
  void Run(double seconds) { eng.RunFor(seconds); }
  /// From the start: through the overlay to home, then "play" to the level select.
  void ToLevelSelect() {
    Run(4.05);
    Tap("PlayButton");
    Run(3.05);
  }
  /// The level buttons of the container shown in the middle.
  std::vector<TemplateLevelController*> MiddlePage() {
    for (engine::GameObject* page : select->Pages)
      if (page->localPosition.x == 0) {
        std::vector<TemplateLevelController*> out;
        for (auto& c : page->children()) out.push_back(c->GetComponent<TemplateLevelController>());
        return out;
      }
    return {};
  }
  /// The container at x (-720, 0 or 720).
  engine::PanelGroup* ContainerAt(float x) {
    for (engine::GameObject* page : select->Pages)
      if (page->localPosition.x == x) return page->GetComponent<engine::PanelGroup>();
    return nullptr;
  }
  /// Lays a one-pair table on the current level, as the table's own tests do.
  void LayOnePair() {
    Board b(1);
    for (int cell : {0, 4}) {
      CardBase c;
      c.CardIndex = 0;
      c.CardLayer = 0;
      c.Position = cell;
      b[0].push_back(c);
    }
    play->tuning.normalPoint = 0;
    play->InitTableWith(b);
    eng.Frame(kFrame);
  }
  /// Wins the laid pair by tapping both cards.
  void WinThePair() {
    for (engine::GameObject* card : play->AllCard) {
      const engine::Rect r = card->WorldRect();
      TapAt({r.x, r.y});
    }
    Run(1.0);
  }

  SceneManager* sm = nullptr;
  PlayGameController* play = nullptr;
  HomeController* home = nullptr;
  LevelController* select = nullptr;
  LoadingController* loading = nullptr;

 private:
  static test_support::WholeGameSetup Setup(std::optional<int> level, std::shared_ptr<AdMobWrapper::sdk::AdsSdk> ads,
                                            std::function<void(engine::Scene&)> addAdsView) {
    test_support::WholeGameSetup s;
    s.seed = 5;
    s.game.startLevel = level;
    s.game.ads = std::move(ads);
    s.game.addAdsView = std::move(addAdsView);
    return s;
  }
};

/// Seeds a store with the tip page already seen, so level starts open no tip page.
inline void TipSeen(engine::PreferenceStore& s) { s.SetString("TIP_DATA", "FALSE"); }

}  // namespace screens_test
