#pragma once
// The back key (Escape on the desktop, the system back key on a phone): one action per press,
// on the topmost layer of the scene's navigation, or on the screen shown when none is open. The
// layers bring their own actions (engine::MarkLayer); the fields name what the scene wires here.
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::board::view {
class PlayGameController;
}

namespace game::flow::screens {
class HomeController;
class LevelController;
class PauseGameController;
class QuitGameController;
class TipController;
}

namespace settings {
class SettingSoundController;
}

namespace startup {

class AndroidBuuton : public engine::ComponentT<AndroidBuuton> {
 public:
  engine::GameObject* cross = nullptr;  ///< a panel over the home screen that Back closes first
  engine::GameObject* home = nullptr;
  engine::PanelGroup* Home = nullptr;
  engine::GameObject* Level = nullptr;
  engine::GameObject* Set = nullptr;  ///< a dialog over the play screen that Back hides (none)
  engine::GameObject* playGame = nullptr;
  engine::PanelGroup* PlG = nullptr;
  game::flow::screens::LevelController* LC = nullptr;
  game::flow::screens::HomeController* HC = nullptr;
  game::flow::screens::PauseGameController* PGC = nullptr;
  engine::GameObject* Pause = nullptr;
  engine::GameObject* popup = nullptr;
  engine::GameObject* tip = nullptr;
  game::board::view::PlayGameController* PGCO = nullptr;
  engine::GameObject* PG = nullptr;
  game::flow::screens::TipController* TC = nullptr;
  game::flow::screens::PauseGameController* PA = nullptr;
  engine::GameObject* Settings = nullptr;  ///< the settings dialog
  engine::GameObject* Quit = nullptr;
  game::flow::screens::QuitGameController* QG = nullptr;
  settings::SettingSoundController* SSC = nullptr;  ///< the controller found on `Settings`

  void Start() override;
  void Update(float dt) override;
  /// What one press of Back does now.
  void OnBack();
  void Remap(const engine::CloneMap& map) override;
};

/// Puts the back key into a built game scene, wired to its screens and dialogs by their names.
AndroidBuuton* AddAndroidBuuton(engine::GameObject* root);

}  // namespace startup
