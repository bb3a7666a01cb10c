// The page's entry point: the same game as the desktop's, its options from the page's address
// (the page's script turns "?level=1&seed=7" into "--level 1 --seed 7"), links in a new tab.
#include <emscripten.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/sdl/page.hpp"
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

}  // namespace

extern "C" {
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
