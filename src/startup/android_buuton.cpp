#include "startup/android_buuton.hpp"

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/navigation.hpp"

namespace startup {
namespace {

// The more-games panel (portrait) that opens over the home screen; the coin that opens it is not it.
constexpr const char* kMoreGamesPanel = "CrossLinksVertical";

template <class T>
T* On(engine::GameObject* o) {
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

void AndroidBuuton::OnScreen(std::string_view name, std::function<void()> back) {
  screenBacks_.emplace_back(std::string(name), std::move(back));
}

void AndroidBuuton::Start() {
  // The panel may be added to the scene after the back key was.
  if (!cross && gameObject()->scene()) cross = gameObject()->scene()->Find(kMoreGamesPanel);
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
  for (const auto& [screen, back] : screenBacks_)
    if (screen == screens.front()) {
      if (back) back();
      return;
    }
}

void AndroidBuuton::Remap(const engine::CloneMap& map) {
  for (engine::GameObject** o : {&cross, &home, &Level, &Set, &playGame, &Pause, &popup, &tip, &PG, &Settings, &Quit})
    *o = map.Map(*o);
  Home = map.Map(Home);
  PlG = map.Map(PlG);
}

AndroidBuuton* AddAndroidBuuton(engine::GameObject* root) {
  auto* b = root->AddChild("AndroidBuuton")->AddComponent<AndroidBuuton>();
  b->home = root->FindDeep("Home");
  b->Home = On<engine::PanelGroup>(b->home);
  b->Level = root->FindDeep("Level");
  b->playGame = root->FindDeep("PlayGame");
  b->PlG = On<engine::PanelGroup>(b->playGame);
  // The settings dialog: Back closes it as its button does, which resumes a paused table.
  b->Settings = root->FindDeep("Setting");
  b->Pause = root->FindDeep("Pause");
  b->tip = root->FindDeep("Tip");
  b->Quit = root->FindDeep("QuitGame");
  b->cross = root->FindDeep(kMoreGamesPanel);
  return b;
}

}  // namespace startup
