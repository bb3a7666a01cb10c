#include "startup/android_buuton.hpp"

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/navigation.hpp"
#include "game/names/navigation_names.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/pause_game_controller.hpp"
#include "game/flow/screens/tip_controller.hpp"
#include "settings/setting_sound_controller.hpp"

namespace startup {
namespace {

// The more-games panel (portrait) that opens over the home screen; the coin that opens it is not it.
constexpr const char* kMoreGamesPanel = "CrossLinksVertical";

template <class T>
T* On(engine::GameObject* o) {
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void AndroidBuuton::Start() {
  // The panel may be added to the scene after the back key was.
  if (!cross && gameObject()->scene()) cross = gameObject()->scene()->Find(kMoreGamesPanel);
  PGC = On<game::flow::screens::PauseGameController>(Pause);
  TC = On<game::flow::screens::TipController>(tip);
  PA = On<game::flow::screens::PauseGameController>(Settings);
  if (!SSC) SSC = On<settings::SettingSoundController>(Settings);
  if (!QG) QG = On<game::flow::screens::QuitGameController>(Quit);
}

void AndroidBuuton::Update(float) {
  if (engine().BackKeyDown()) OnBack();
}

// One press, one action, on what is in front: the topmost layer does what its own close button
// does; with none open, the screen takes its back path. Between screens, and over a full-screen
// ad (which closes by its own means), nothing happens.
void AndroidBuuton::OnBack() {
  const engine::Navigation& nav = gameObject()->scene()->navigation();
  if (nav.InTransition()) return;
  if (const engine::Navigation::Layer* top = nav.Top()) {
    // A copy: the action closes the layer, and the stack changes under it.
    if (const std::function<void()> back = top->back) back();
    return;
  }
  const std::vector<std::string>& screens = nav.Screens();
  if (screens.size() != 1) return;
  const std::string& shown = screens.front();
  if (shown == game::names::nav::Home) {
    if (HC) HC->OnQuitGameClick();
  } else if (shown == game::names::nav::LevelSelect) {
    if (LC) LC->OnBackClick();
  } else if (shown == game::names::nav::Play) {
    if (PGCO) PGCO->OnPauseGameClick();
  }
}

void AndroidBuuton::Remap(const engine::CloneMap& map) {
  for (engine::GameObject** o : {&cross, &home, &Level, &Set, &playGame, &Pause, &popup, &tip, &PG, &Settings, &Quit})
    *o = map.Map(*o);
  Home = map.Map(Home);
  PlG = map.Map(PlG);
  LC = map.Map(LC);
  HC = map.Map(HC);
  PGC = map.Map(PGC);
  PGCO = map.Map(PGCO);
  TC = map.Map(TC);
  PA = map.Map(PA);
  QG = map.Map(QG);
  SSC = map.Map(SSC);
}

AndroidBuuton* AddAndroidBuuton(engine::GameObject* root) {
  auto* b = root->AddChild("AndroidBuuton")->AddComponent<AndroidBuuton>();
  b->home = root->FindDeep("Home");
  b->Home = On<engine::PanelGroup>(b->home);
  b->HC = On<game::flow::screens::HomeController>(b->home);
  b->Level = root->FindDeep("Level");
  b->LC = On<game::flow::screens::LevelController>(b->Level);
  b->playGame = root->FindDeep("PlayGame");
  b->PlG = On<engine::PanelGroup>(b->playGame);
  b->PGCO = On<game::board::view::PlayGameController>(b->playGame);
  // The settings dialog: Back closes it as its button does, which resumes a paused table.
  b->Settings = root->FindDeep("Setting");
  b->SSC = On<settings::SettingSoundController>(b->Settings);
  b->Pause = root->FindDeep("Pause");
  b->tip = root->FindDeep("Tip");
  b->Quit = root->FindDeep("QuitGame");
  b->cross = root->FindDeep(kMoreGamesPanel);
  return b;
}

}  // namespace startup
