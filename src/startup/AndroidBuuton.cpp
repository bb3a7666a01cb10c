#include "startup/AndroidBuuton.hpp"

#include "engine/engine.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/pause_game_controller.hpp"
#include "game/flow/screens/tip_controller.hpp"

namespace startup {
namespace {

// A screen is showing at opacity exactly 1 and hidden at exactly 0; a fade between is neither.
// The more-games panel (portrait) that opens over the home screen; the coin that opens it is not it.
constexpr const char* kMoreGamesPanel = "CrossLinksVertical";

bool Showing(const engine::PanelGroup* g) { return g && g->alpha == 1.0f; }
bool Hidden(const engine::PanelGroup* g) { return g && g->alpha == 0.0f; }
bool Shown(const engine::GameObject* o) { return o && o->activeSelf(); }

template <class T>
T* On(engine::GameObject* o) {
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void AndroidBuuton::Start() {
  // The panel may be added to the scene after the back key was.
  if (!cross && gameObject()->scene()) cross = gameObject()->scene()->Find(kMoreGamesPanel);
  PGC = On<game::flow::PauseGameController>(Pause);
  TC = On<game::flow::TipController>(tip);
  PA = On<game::flow::PauseGameController>(Settings);
  if (!QG) QG = On<game::flow::QuitGameController>(Quit);
}

void AndroidBuuton::Update(float) {
  if (engine().BackKeyDown()) OnBack();
}

void AndroidBuuton::OnBack() {
  if (Showing(Home)) {
    if (Shown(cross)) {
      cross->SetActive(false);
    } else if (Shown(Quit)) {
      if (QG) QG->OnNoClick();
    } else if (HC) {
      HC->OnQuitGameClick();
    }
  } else if (Hidden(Home) && Hidden(PlG)) {
    if (LC) LC->OnBackClick();
  } else if (Showing(PlG)) {
    if (Shown(Set)) {
      Set->SetActive(false);
    } else if (Shown(Settings)) {
      if (PA) PA->OnResumeClick();
    } else if (Shown(tip)) {
      tip->SetActive(false);
    } else if (PGCO) {
      PGCO->OnPauseGameClick();
    }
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
}

AndroidBuuton* AddAndroidBuuton(engine::GameObject* root) {
  auto* b = root->AddChild("AndroidBuuton")->AddComponent<AndroidBuuton>();
  b->home = root->FindDeep("Home");
  b->Home = On<engine::PanelGroup>(b->home);
  b->HC = On<game::flow::HomeController>(b->home);
  b->Level = root->FindDeep("Level");
  b->LC = On<game::flow::LevelController>(b->Level);
  b->playGame = root->FindDeep("PlayGame");
  b->PlG = On<engine::PanelGroup>(b->playGame);
  b->PGCO = On<game::board::PlayGameController>(b->playGame);
  b->Set = root->FindDeep("Setting");
  b->Pause = root->FindDeep("Pause");
  b->Settings = b->Pause;  // the pause dialog is the one whose controller resumes the game
  b->tip = root->FindDeep("Tip");
  b->Quit = root->FindDeep("QuitGame");
  b->cross = root->FindDeep(kMoreGamesPanel);
  return b;
}

}  // namespace startup
