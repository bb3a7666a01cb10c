#include "windowed.hpp"

#include <iostream>

#if TM_HAVE_SDL
#include "engine/sdl/window.hpp"
#endif

namespace app {

int RunWindowed(engine::Engine& eng, const WindowedRun& w) {
#if TM_HAVE_SDL
  engine::sdl::WindowOptions opt;
  opt.assetsRoot = w.assetsRoot;
  opt.fullscreen = w.fullscreen;
  opt.runSeconds = w.runSeconds;
  opt.screenshot = w.screenshot;
  return engine::sdl::Run(eng, opt);
#else
  (void)eng;
  (void)w;
  std::cerr << "tilematch: this build has no window; use --headless\n";
  return 2;
#endif
}

}  // namespace app
