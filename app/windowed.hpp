#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace app {
struct WindowedRun {
  std::filesystem::path assetsRoot;
  bool fullscreen = false;
  std::optional<double> runSeconds;
  std::optional<std::string> screenshot;
  std::optional<std::filesystem::path> geometryFile;  ///< the window's size and place between runs
};
/// Runs the engine in a real window until the player quits (or runSeconds of game time pass).
int RunWindowed(engine::Engine& eng, const WindowedRun& w);
}  // namespace app
