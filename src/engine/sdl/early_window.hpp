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

/// A window's place on the desktop, in screen coordinates. For the game's window it is always the
/// client area (what the game draws in), never the window manager's frame around it.
struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

/// What the geometry file keeps: the window as it is when neither maximised nor fullscreen, and
/// whether it was either when the game closed.
struct WindowState {
  WindowRect rect;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

/// What a window manager's frame adds on each side of the client area.
struct FrameExtents {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The first window on a display whose usable area (without panels) is `usable`, centred: the
/// largest 9:16 window that leaves a margin all round (never above 540 x 960) on a portrait
/// display; on a landscape one a landscape window of about 80 % of the area.
WindowRect FirstWindow(const WindowRect& usable);

/// A remembered window brought onto today's displays, frame included: kept where it fully lies
/// inside one usable area; moved inside the area it overlaps most (or the first) when it sticks
/// out; shrunk to the area, as little as need be, when it is larger.
WindowRect PlaceRemembered(const WindowRect& saved, const std::vector<WindowRect>& usable, FrameExtents frame = {});

/// The usable area of each display, the primary first.
std::vector<WindowRect> UsableAreas();

/// The client area at `wanted` with its frame inside the usable area, once the frame is known:
/// true when done (or nothing to do), false while the window manager has not told the frame yet.
bool FitFrame(SDL_Window* win, const WindowRect& wanted, WindowRect& placed);

/// "x y w h", then "maximized" and/or "fullscreen", as the geometry file holds it; nullopt for
/// anything else or absurd sizes.
std::optional<WindowState> ParseGeometry(std::string_view text);
std::string FormatGeometry(const WindowState& s);

/// The window and its renderer, with SDL's video started; closes all on destruction.
class PreparedWindow {
 public:
  PreparedWindow() = default;
  PreparedWindow(const PreparedWindow&) = delete;
  PreparedWindow& operator=(const PreparedWindow&) = delete;
  ~PreparedWindow();

  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  /// Where the window was placed, as it is when neither maximised nor fullscreen, and whether the
  /// remembered state asks for fullscreen.
  WindowRect normal;
  bool startFullscreen = false;
  /// A window manager puts its frame where the window asked to be, so the client area lands
  /// lower and to the right by the frame's size. The frame is known only once the window manager
  /// has said so (after the window shows); then `normal` is put right (see FitFrame).
  bool frameToFit = false;
  /// Destroyed from outside: nothing more is asked of it (hiding it first, as closing does,
  /// would wait for an answer that never comes).
  bool gone = false;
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
