#pragma once
// Opening the game's window: its first size and place, the remembered geometry, the renderer
// path, and the window shown in the frame's colour. Needs SDL2 alone, so that the start-up
// program can show the window before the rest of the game is loaded.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/app_identity.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace engine::sdl {

enum class RendererPath {
  Software,     ///< SDL's software renderer straight into the window's shared memory
  Accelerated,  ///< the GPU renderer with vsync
};

class PreparedWindow;

/// What a script hands the window before a frame (see WindowOptions::beforeFrame).
struct FrameInput {
  bool stop = false;          ///< end the run now, with exit code 1
  int fullscreenToggles = 0;  ///< F11 presses to act on
};

struct WindowOptions {
  /// First size when nothing is remembered; 0 picks the largest 9:16 window (at most 540 x 960)
  /// that fits the display's usable area with a margin.
  int width = 0;
  int height = 0;
  std::string title = "Tile Match";
  /// The window's class, so that the desktop matches it to its desktop entry.
  std::string windowClass = platform::kDesktopAppId;
  /// Where the window's size and position are kept between runs (none: not kept).
  std::optional<std::filesystem::path> geometryFile;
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
  /// A window opened already (OpenWindow); Run draws in it rather than opening another.
  std::shared_ptr<PreparedWindow> prepared;
  /// Called before every frame (a replayed run feeds its input here).
  std::function<FrameInput()> beforeFrame;
};

/// A window's place on the desktop, in screen coordinates.
struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

/// The first window on a display whose usable area (without panels) is `usable`: the largest
/// 9:16 window that leaves a margin all round, never above 540 x 960, centred.
WindowRect FirstWindow(const WindowRect& usable);

/// A remembered window brought onto today's displays: kept where it fully lies inside one
/// usable area; moved inside the area it overlaps most (or the first) when it sticks out;
/// replaced by FirstWindow there when it no longer fits at all.
WindowRect PlaceRemembered(const WindowRect& saved, const std::vector<WindowRect>& usable);

/// "x y w h" as the geometry file holds it; nullopt for anything else or absurd sizes.
std::optional<WindowRect> ParseGeometry(std::string_view text);
std::string FormatGeometry(const WindowRect& r);

/// The window and its renderer, with SDL's video started; closes all on destruction.
class PreparedWindow {
 public:
  PreparedWindow() = default;
  PreparedWindow(const PreparedWindow&) = delete;
  PreparedWindow& operator=(const PreparedWindow&) = delete;
  ~PreparedWindow();

  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  bool videoStarted = false;
  /// Text and picture drawing started for this window (by Run, in the game).
  bool drawingStarted = false;
  /// Libraries started later for drawing into this window (text, images): their shutdown calls,
  /// run before the window goes, last started first.
  std::vector<void (*)()> atClose;
};

/// Opens the window as `opt` asks and shows it, filled with the frame's colour, so the player sees
/// it while the rest of the start-up (the sound device, the first scene) gets ready. Give it to Run
/// through `opt.prepared`. When it cannot be opened, Run tries again and reports.
std::shared_ptr<PreparedWindow> OpenWindow(const WindowOptions& opt);

/// The renderer for this machine: `forced` or TILEMATCH_RENDERER first, else software when the
/// video driver draws without a GPU (offscreen, dummy, or OpenGL that would be Mesa's CPU
/// rasteriser) and accelerated otherwise. Needs SDL's video subsystem.
RendererPath PickRenderer(std::optional<RendererPath> forced = std::nullopt);

}  // namespace engine::sdl
