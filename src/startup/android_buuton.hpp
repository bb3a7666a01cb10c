#pragma once
// The back key (Escape on the desktop, the system back key on a phone): one action per press,
// on the topmost layer of the scene's navigation, or on the screen shown when none is open. The
// layers bring their own actions (engine::MarkLayer); the screens' actions are handed over where
// the scene is put together, so the key knows no screen's controller.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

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
  engine::GameObject* Pause = nullptr;
  engine::GameObject* popup = nullptr;
  engine::GameObject* tip = nullptr;
  engine::GameObject* PG = nullptr;
  engine::GameObject* Settings = nullptr;  ///< the settings dialog
  engine::GameObject* Quit = nullptr;

  /// What Back does on the screen `name` when no layer is open over it: the home screen's quit
  /// question, the level select's way home, the table's pause.
  void OnScreen(std::string_view name, std::function<void()> back);

  void Start() override;
  void Update(float dt) override;
  /// What one press of Back does now.
  void OnBack();
  void Remap(const engine::CloneMap& map) override;

 private:
  std::vector<std::pair<std::string, std::function<void()>>> screenBacks_;
};

/// Puts the back key into a built game scene, wired to its screens and dialogs by their names.
AndroidBuuton* AddAndroidBuuton(engine::GameObject* root);

}  // namespace startup
