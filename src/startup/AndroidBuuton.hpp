#pragma once
// The back key (Escape on the desktop, the system back key on a phone): one action per press,
// for the screen and dialog in front.
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::board {
class PlayGameController;
}
namespace game::flow {
class HomeController;
class LevelController;
class PauseGameController;
class QuitGameController;
class TipController;
}  // namespace game::flow

namespace startup {

class AndroidBuuton : public engine::ComponentT<AndroidBuuton> {
 public:
  engine::GameObject* cross = nullptr;  ///< a panel over the home screen that Back closes first
  engine::GameObject* home = nullptr;
  engine::PanelGroup* Home = nullptr;
  engine::GameObject* Level = nullptr;
  engine::GameObject* Set = nullptr;  ///< a dialog over the play screen that Back hides
  engine::GameObject* playGame = nullptr;
  engine::PanelGroup* PlG = nullptr;
  game::flow::LevelController* LC = nullptr;
  game::flow::HomeController* HC = nullptr;
  game::flow::PauseGameController* PGC = nullptr;
  engine::GameObject* Pause = nullptr;
  engine::GameObject* popup = nullptr;
  engine::GameObject* tip = nullptr;
  game::board::PlayGameController* PGCO = nullptr;
  engine::GameObject* PG = nullptr;
  game::flow::TipController* TC = nullptr;
  game::flow::PauseGameController* PA = nullptr;
  engine::GameObject* Settings = nullptr;  ///< the dialog whose pause controller resumes the game
  engine::GameObject* Quit = nullptr;
  game::flow::QuitGameController* QG = nullptr;

  void Start() override;
  void Update(float dt) override;
  /// What one press of Back does now.
  void OnBack();
  void Remap(const engine::CloneMap& map) override;
};

/// Puts the back key into a built game scene, wired to its screens and dialogs by their names.
AndroidBuuton* AddAndroidBuuton(engine::GameObject* root);

}  // namespace startup
