#include "windowed.hpp"

#include "engine/sdl/window.hpp"

namespace app {

int RunWindowed(engine::Engine& eng, const WindowedRun& w) {
  engine::sdl::WindowOptions opt;
  opt.assetsRoot = w.assetsRoot;
  opt.fullscreen = w.fullscreen;
  opt.runSeconds = w.runSeconds;
  opt.screenshot = w.screenshot;
  opt.geometryFile = w.geometryFile;
  return engine::sdl::Run(eng, opt);
}

}  // namespace app
