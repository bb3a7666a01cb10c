#include "scenes/game_scenes.hpp"

#include "AdMobWrapper/AdMobSetup.hpp"
#include "Localisation/LocalisedText.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/play_screen.hpp"

namespace scenes {
namespace {

// Until the home screen and the level select exist, the game opens straight on a table.
class PlayStarter : public engine::ComponentT<PlayStarter> {
 public:
  std::optional<int> startLevel;
  game::board::PlayGameController* play = nullptr;
  void Start() override {
    auto* sm = game::flow::SceneManager::instance;
    if (!sm || !play) return;
    sm->SelectLevel(startLevel.value_or(sm->LastLevel));
    play->InitTable();
    play->ShowPlayGame();
  }
  void Remap(const engine::CloneMap& map) override { play = map.Map(play); }
};

void BuildGameScene(engine::Scene& scene, const GameConfig& config) {
  engine::GameObject* root = scene.root();
  root->size = scene.referenceResolution;
  root->AddComponent<engine::CanvasScaler>();

  engine::GameObject* managerObj = root->AddChild("SceneManager");
  auto* manager = managerObj->AddComponent<game::flow::SceneManager>();

  BuildSounds(root);
  game::board::PlayGameController* play = BuildPlayScreen(root);
  manager->PlayGameController = play;

  engine::GameObject* starterObj = root->AddChild("PlayStarter");
  auto* starter = starterObj->AddComponent<PlayStarter>();
  starter->startLevel = config.startLevel;
  starter->play = play;

  if (config.ads) AdMobWrapper::AddAdsObjects(scene);
  // Last, so the ads draw over everything and take taps first.
  if (config.ads && config.addAdsView) config.addAdsView(scene);
  // Every label built with a key reads in the player's language.
  localisation::LocaliseLabels(root);
}

}  // namespace

void RegisterGameScenes(engine::Engine& eng, const GameConfig& config) {
  eng.RegisterScene(kGameSceneName, [config](engine::Scene& scene) { BuildGameScene(scene, config); });
}

}  // namespace scenes
