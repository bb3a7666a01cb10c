#pragma once
// The desktop front end: opens a window and the sound device, turns mouse, touch and keys into
// engine input, runs the engine's frames on the real clock and draws only when the picture
// changed, sleeping in between so an idle board costs next to nothing.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace engine::sdl {

enum class RendererPath {
  Software,     ///< SDL's software renderer straight into the window's shared memory
  Accelerated,  ///< the GPU renderer with vsync
};

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Tile Match";
  /// Sprite, font and sound paths are relative to this folder.
  std::filesystem::path assetsRoot = "assets";
  bool fullscreen = false;
  /// Stop after this much game time, advancing fixed 1/60 s frames without sleeping
  /// (scripted and screenshot runs: deterministic and fast).
  std::optional<double> runSeconds;
  /// Save a PNG of the last frame here when the run ends.
  std::optional<std::string> screenshot;
  /// Open the sound device (off: sounds go to a silent device that still keeps time).
  bool audio = true;
  /// Forces a renderer; otherwise TILEMATCH_RENDERER ("software" or "accelerated") or what the
  /// machine has decides.
  std::optional<RendererPath> renderer;
};

/// Runs the engine in a window until it asks to quit, the window is closed, or `runSeconds` of
/// game time have passed. Sets `eng.services.audio` for the run and puts the old value back at the
/// end. Returns 0, or 1 when no window could be opened.
int Run(Engine& eng, const WindowOptions& opt);

/// The renderer for this machine: `forced` or TILEMATCH_RENDERER first, else software when the
/// video driver draws without a GPU (offscreen, dummy, or OpenGL that would be Mesa's CPU
/// rasteriser) and accelerated otherwise. Needs SDL's video subsystem.
RendererPath PickRenderer(std::optional<RendererPath> forced = std::nullopt);

}  // namespace engine::sdl
