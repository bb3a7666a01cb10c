#include "windowed.hpp"

#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/window.hpp"

namespace app {

std::unique_ptr<engine::AudioDevice> OpenSound(const std::filesystem::path& assetsRoot) {
  return engine::sdl::MixerAudioDevice::Open(assetsRoot);
}

namespace {
engine::sdl::WindowOptions WindowOf(const WindowedRun& w) {
  engine::sdl::WindowOptions opt;
  opt.assetsRoot = w.assetsRoot;
  opt.fullscreen = w.fullscreen;
  opt.runSeconds = w.runSeconds;
  opt.screenshot = w.screenshot;
  opt.geometryFile = w.geometryFile;
  // The sound device is in place already: a second one opened here would leave the scene's
  // music on the first.
  opt.audio = false;
  opt.prepared = w.window;
  if (w.beforeFrame)
    opt.beforeFrame = [before = w.beforeFrame] {
      engine::sdl::FrameInput in;
      in.stop = !before(in.fullscreenToggles);
      return in;
    };
  return opt;
}
}  // namespace

int RunWindowed(engine::Engine& eng, const WindowedRun& w) { return engine::sdl::Run(eng, WindowOf(w)); }

}  // namespace app
