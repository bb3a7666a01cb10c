#include "scenes/game_scenes.hpp"

#include "Localisation/localisation.hpp"

#include "AdMobWrapper/admob_setup.hpp"
#include "Localisation/localised_text.hpp"
#include "startup/android_buuton.hpp"
#include "crosspromo/coin.hpp"
#include "crosspromo/cross_links.hpp"
#include "crosspromo/crosspromo_scene.hpp"
#include "engine/navigation.hpp"
#include "names/navigation_names.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "crosspromo/push_campaign.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/play_screen.hpp"
#include "scenes/screens.hpp"
#include "settings/setting_sound_controller.hpp"

namespace scenes {
namespace {

// A level asked for on the command line opens at once, after every other object has started
// (the table takes its grid origin at its start).
class PlayStarter : public engine::ComponentT<PlayStarter> {
 public:
  game::flow::screens::SceneManager* manager = nullptr;
  int startLevel = 0;
  void Start() override {
    if (manager) manager->OpenLevelNow(startLevel);
  }
  void Remap(const engine::CloneMap& map) override { manager = map.Map(manager); }
};

void BuildGameScene(engine::Scene& scene, const GameConfig& config) {
  engine::GameObject* root = scene.root();
  root->size = scene.referenceResolution;
  root->AddComponent<engine::CanvasScaler>();

  engine::GameObject* managerObj = root->AddChild("SceneManager");
  auto* manager = managerObj->AddComponent<game::flow::screens::SceneManager>();

  // The tips read in the player's language (English when the language has none).
  for (const auto& tip : TipTexts()) {
    std::optional<std::string> text;
    if (const engine::Engine* run = scene.engine()) text = Localisation::Localisation::TryGetString(run->services, tip.key);
    manager->Tips.push_back(text.value_or(tip.english));
  }

  BuildSounds(root);
  // The three screens, the overlay above them, then the settings dialog, which opens over
  // the home screen or the table.
  game::flow::screens::HomeController* home = BuildHomeScreen(root, nullptr);
  game::flow::screens::LevelController* level = BuildLevelScreen(root, config.ads != nullptr);
  game::board::view::PlayGameController* play = BuildPlayScreen(root);
  BuildPlayDialogs(play->gameObject(), play);
  // The layers lying on a screen belong to it: they close when it is left.
  namespace nav = names::nav;
  scene.navigation().PlaceScreen(nav::Home, home->gameObject());
  scene.navigation().PlaceScreen(nav::LevelSelect, level->gameObject());
  scene.navigation().PlaceScreen(nav::Play, play->gameObject());
  game::flow::screens::LoadingController* loading = BuildLoadingOverlay(root);
  engine::GameObject* settings = BuildSettingsDialog(root);
  home->PopupSetting = settings;
  play->Setting = settings;
  auto* settingsDialog = settings->GetComponent<settings::SettingSoundController>();
  settingsDialog->showPlayBackground = [play](int chosen) {
    const auto index = static_cast<std::size_t>(chosen);
    if (play->BgPlay && index < play->BgPlayGame.size()) play->BgPlay->sprite = play->BgPlayGame[index];
  };
  settingsDialog->resumePlay = [play] { play->UnPause(); };
  manager->PlayGameController = play;
  play->Host = manager;
  manager->HomeController = home;
  manager->LevelController = level;
  manager->LoadingController = loading;
  manager->ResumeAtStart = config.resumeTable && !config.startLevel;

  if (config.startLevel) {
    manager->OpenLevelAtStart = *config.startLevel;
    auto* starter = root->AddChild("PlayStarter")->AddComponent<PlayStarter>();
    starter->startLevel = *config.startLevel;
    starter->manager = manager;
  }

  // The package's canvas (its coin for the home screen, more games, the push window) goes over
  // the game.
  Crosspromo::SceneSettings promo;
  promo.crossPromoEnabled = true;
  promo.coinScreen = home->gameObject();
  const Crosspromo::CrosspromoObjects promoObjects = Crosspromo::AddCrosspromo(root, promo);
  // A campaign window waits for the home screen (after the loading overlay, with nothing over it).
  if (promoObjects.push) promoObjects.push->showOver = std::string(names::nav::Home);
  Crosspromo::Coin* coin = promoObjects.coin;
  home->Cross = coin->gameObject();
  // A wide window that shows home small keeps the coin in the window's corner, grown with home.
  if (auto* wide = home->gameObject()->GetComponent<engine::SideBySide>()) wide->corners.push_back(coin->gameObject());
  level->Promo = coin->gameObject();  // back home from the level select shows it again
  if (home->QuitGame) home->QuitGame->SetAsLastSibling();  // the quit question covers the coin
  if (config.ads) AdMobWrapper::AddAdsObjects(scene);
  // Last, so the ads draw over everything and take taps first.
  if (config.ads && config.addAdsView) config.addAdsView(scene);
  // The back key, then every label built with a key and the tip pages in the player's language.
  startup::AndroidBuuton* back = startup::AddAndroidBuuton(root);
  // With nothing open over it, a screen takes its own way back.
  back->OnScreen(nav::Home, [home] { home->OnQuitGameClick(); });
  back->OnScreen(nav::LevelSelect, [level] { level->OnBackClick(); });
  back->OnScreen(nav::Play, [play] { play->OnPauseGameClick(); });
  back->cross = promoObjects.vertical->gameObject();
  coin->onPanelShown = [back](engine::GameObject* panel) { back->cross = panel; };
  // The package's panels are layers too: Back closes the more-games panel as its close button
  // does, and the push window as its own close does.
  for (Crosspromo::CrossLinks* links : {promoObjects.vertical, promoObjects.horizontal})
    if (links) engine::MarkLayer(links->gameObject(), std::string(names::nav::MoreGames), [links] { links->ClosePanel(); });
  if (Crosspromo::PushPanel* push = promoObjects.pushWindow)
    engine::MarkLayer(push->gameObject(), std::string(names::nav::Push), [push] { push->CloseWindow(); });
  Localisation::LocaliseLabels(root);
  auto* tips = managerObj->AddComponent<Localisation::LocalisedTextList>();
  tips->texts = &manager->Tips;
  for (std::size_t i = 0; i < manager->Tips.size(); ++i) tips->keys.push_back("TIP_" + std::to_string(i + 1));
  if (engine::GameObject* shown = root->FindDeep("TipText")) tips->shownIn = shown->GetComponent<engine::Text>();
}

}  // namespace

void RegisterGameScenes(engine::Engine& eng, const GameConfig& config) {
  eng.RegisterScene(kGameSceneName, [config](engine::Scene& scene) { BuildGameScene(scene, config); });
}

}  // namespace scenes
