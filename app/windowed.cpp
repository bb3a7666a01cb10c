#include "windowed.hpp"

#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/window.hpp"

namespace app {

std::unique_ptr<engine::AudioDevice> OpenSound(const std::filesystem::path& assetsRoot) {
  return engine::sdl::MixerAudioDevice::Open(assetsRoot);
}

int RunWindowed(engine::Engine& eng, const WindowedRun& w) {
  engine::sdl::WindowOptions opt;
  opt.assetsRoot = w.assetsRoot;
  opt.fullscreen = w.fullscreen;
  opt.runSeconds = w.runSeconds;
  opt.screenshot = w.screenshot;
  opt.geometryFile = w.geometryFile;
  // The sound device is in place already: a second one opened here would leave the scene's
  // music on the first.
  opt.audio = false;
  return engine::sdl::Run(eng, opt);
}

}  // namespace app
