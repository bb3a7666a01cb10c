// The page's entry point: the same game as the desktop's, its options from the page's address
// (the page's script turns "?level=1&seed=7" into "--level 1 --seed 7"), links in a new tab.
#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/platform/open_url.hpp"
#include "prelude.hpp"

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

int main(int argc, char** argv) {
  tm_page_runtime();
  engine::SetUrlLauncher(&OpenInNewTab);
  return tilematch_game_main(argc, argv, nullptr);
}
