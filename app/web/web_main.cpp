// The page's entry point: the same game as the desktop's, its options from the page's address
// (the page's script turns "?level=1&seed=7" into "--level 1 --seed 7"), links in a new tab.
#include <emscripten.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/navigation.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/page.hpp"
#include "names/navigation_names.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "prelude.hpp"
#include "scenes/state_dump.hpp"

extern "C" int tilematch_game_main(int argc, char** argv, app::Launch* launch);
extern "C" void tm_page_runtime();  // library.js: what SDL's audio needs of the runtime

namespace {

// The page's links open in a new tab, never replacing the game's own.
bool OpenInNewTab(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string& url = argv.back();
  return EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; }, url.c_str()) != 0;
}

// A page put away mid-level comes back to a paused table: the pause button's own handler, on a
// table in play with nothing over it (a dialog already holds the table still; between screens
// there is no table to pause).
void PauseTheTable() {
  engine::Engine* eng = engine::sdl::PageEngine();
  engine::Scene* scene = eng ? eng->scene() : nullptr;
  if (!scene) return;
  const engine::Navigation& nav = scene->navigation();
  const std::vector<std::string>& screens = nav.Screens();
  if (nav.InTransition() || nav.Top() || screens.size() != 1 || screens.front() != names::nav::Play)
    return;
  engine::GameObject* o = scene->Find("PlayGame");
  auto* play = o ? o->GetComponent<game::board::view::PlayGameController>() : nullptr;
  if (play && play->CurrentStatus() == game::board::GameStatus::Normal) play->OnPauseGameClick();
}

}  // namespace

extern "C" {
/// The page hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void tm_page_hidden(int hidden) {
  if (hidden) PauseTheTable();
  engine::sdl::SetPageShown(hidden == 0);
}

/// What --state writes, for window.tilematchState(); freed by the caller.
EMSCRIPTEN_KEEPALIVE char* tm_page_state() {
  engine::Engine* eng = engine::sdl::PageEngine();
  const std::string json = scenes::GameStateJson(eng ? eng->scene() : nullptr);
  char* out = static_cast<char*>(std::malloc(json.size() + 1));
  if (out) std::memcpy(out, json.c_str(), json.size() + 1);
  return out;
}
}

int main(int argc, char** argv) {
  tm_page_runtime();
  engine::platform::SetUrlLauncher(&OpenInNewTab);
  return tilematch_game_main(argc, argv, nullptr);
}
