#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace engine::sdl {
class PreparedWindow;
}

namespace app {
struct WindowedRun {
  std::filesystem::path assetsRoot;
  bool fullscreen = false;
  std::optional<double> runSeconds;
  std::optional<std::string> screenshot;
  std::optional<std::filesystem::path> geometryFile;  ///< the window's size and place between runs
  /// The window, shown early (app::ShowEarlyWindow) while the rest gets ready.
  std::shared_ptr<engine::sdl::PreparedWindow> window;
  /// Before each frame (a replay feeds its input): false ends the run with exit code 1; F11
  /// presses to act on are added to the count.
  std::function<bool(int& fullscreenToggles)> beforeFrame;
};

/// The sound device of a windowed run, opened before the game scene is loaded so that the music
/// its components start at their start plays on it. Null (after one log line) without a device.
std::unique_ptr<engine::AudioDevice> OpenSound(const std::filesystem::path& assetsRoot);

/// Runs the engine in a real window until the player quits (or runSeconds of game time pass),
/// playing on whatever device `eng.services.audio` already holds.
int RunWindowed(engine::Engine& eng, const WindowedRun& w);
}  // namespace app
