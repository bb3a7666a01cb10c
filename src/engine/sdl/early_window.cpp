#include "engine/sdl/early_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/log.hpp"
#include "engine/sdl/painter.hpp"

namespace engine::sdl {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::optional<RendererPath> FromEnvironment() {
  const char* v = std::getenv("TILEMATCH_RENDERER");
  if (!v || !*v) return std::nullopt;
  const std::string s = Lower(v);
  if (s == "software") return RendererPath::Software;
  if (s == "accelerated") return RendererPath::Accelerated;
  LogWarning("TILEMATCH_RENDERER=" + std::string(v) + " is neither software nor accelerated; ignored");
  return std::nullopt;
}

/// Asks OpenGL who would draw: Mesa's CPU rasterisers cost far more than plain shared memory.
bool OpenGlRunsOnCpu() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return true;
  bool cpu = true;
  if (SDL_GLContext ctx = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    if (const unsigned char* name = getString ? getString(kGlRenderer) : nullptr) {
      const std::string n = Lower(reinterpret_cast<const char*>(name));
      cpu = n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
            n.find("software") != std::string::npos || n.find("swrast") != std::string::npos;
    }
    SDL_GL_DeleteContext(ctx);
  }
  SDL_DestroyWindow(probe);
  return cpu;
}

// The first window leaves this much of the usable area free on every side, and room above it
// for a title bar.
constexpr int kScreenMargin = 24;
constexpr int kTitleBar = 32;
constexpr int kMaxFirstHeight = 960;

}  // namespace

std::vector<WindowRect> UsableAreas() {
  std::vector<WindowRect> areas;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayUsableBounds(i, &b) == 0 && b.w > 0 && b.h > 0) areas.push_back({b.x, b.y, b.w, b.h});
  }
  return areas;
}

namespace {

std::optional<WindowState> ReadGeometry(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;  // first run
  char buf[128];
  const std::size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  auto r = ParseGeometry(std::string_view(buf, n));
  if (!r) LogWarning("window geometry in " + file.string() + " is not \"x y width height\"; using the first size");
  return r;
}

}  // namespace

WindowRect FirstWindow(const WindowRect& usable) {
  if (usable.w > usable.h) {
    // The landscape layout: the display's own shape at four fifths of each side, and room for
    // a title bar above it.
    WindowRect r{0, 0, usable.w * 4 / 5, std::min(usable.h * 4 / 5, usable.h - 2 * kScreenMargin - kTitleBar)};
    r.x = usable.x + (usable.w - r.w) / 2;
    r.y = usable.y + kTitleBar + (usable.h - kTitleBar - r.h) / 2;
    return r;
  }
  const int roomW = usable.w - 2 * kScreenMargin;
  const int roomH = usable.h - 2 * kScreenMargin - kTitleBar;
  // Whole multiples of 9 x 16, so the canvas fills the window without bars.
  const int units = std::max(10, std::min({kMaxFirstHeight, roomH, roomW * 16 / 9}) / 16);
  WindowRect r{0, 0, units * 9, units * 16};
  r.x = usable.x + (usable.w - r.w) / 2;
  r.y = usable.y + kTitleBar + (usable.h - kTitleBar - r.h) / 2;
  return r;
}

WindowRect PlaceRemembered(const WindowRect& saved, const std::vector<WindowRect>& usable, FrameExtents frame) {
  if (usable.empty()) return saved;
  // The frame is what has to fit; the client area is what is kept.
  WindowRect outer{saved.x - frame.left, saved.y - frame.top, saved.w + frame.left + frame.right,
                   saved.h + frame.top + frame.bottom};
  auto overlap = [&](const WindowRect& a) {
    const long w = std::min(outer.x + outer.w, a.x + a.w) - std::max(outer.x, a.x);
    const long h = std::min(outer.y + outer.h, a.y + a.h) - std::max(outer.y, a.y);
    return w > 0 && h > 0 ? w * h : 0L;
  };
  const WindowRect* area = &usable.front();
  for (const WindowRect& a : usable)
    if (overlap(a) > overlap(*area)) area = &a;
  constexpr int kLeast = 64;
  outer.w = std::min(outer.w, std::max(area->w, kLeast + frame.left + frame.right));
  outer.h = std::min(outer.h, std::max(area->h, kLeast + frame.top + frame.bottom));
  outer.x = std::clamp(outer.x, area->x, std::max(area->x, area->x + area->w - outer.w));
  outer.y = std::clamp(outer.y, area->y, std::max(area->y, area->y + area->h - outer.h));
  return {outer.x + frame.left, outer.y + frame.top, outer.w - frame.left - frame.right,
          outer.h - frame.top - frame.bottom};
}

std::optional<WindowState> ParseGeometry(std::string_view text) {
  int v[4];
  const char* p = text.data();
  const char* end = p + text.size();
  for (int& n : v) {
    while (p < end && *p == ' ') ++p;
    auto [next, ec] = std::from_chars(p, end, n);
    if (ec != std::errc() || next == p) return std::nullopt;
    p = next;
  }
  WindowState s;
  for (;;) {
    while (p < end && *p == ' ') ++p;
    const char* word = p;
    while (p < end && *p != ' ' && *p != '\n' && *p != '\r') ++p;
    const std::string_view w(word, static_cast<std::size_t>(p - word));
    if (w.empty()) break;
    if (w == "maximized") s.maximized = true;
    else if (w == "fullscreen") s.fullscreen = true;
    else return std::nullopt;
  }
  while (p < end && (*p == '\n' || *p == '\r')) ++p;
  if (p != end) return std::nullopt;
  constexpr int kFar = 1 << 20;
  s.rect = {v[0], v[1], v[2], v[3]};
  const WindowRect& r = s.rect;
  if (r.w < 64 || r.h < 64 || r.w > 16384 || r.h > 16384 || std::abs(r.x) > kFar || std::abs(r.y) > kFar)
    return std::nullopt;
  return s;
}

std::string FormatGeometry(const WindowState& s) {
  const WindowRect& r = s.rect;
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h) +
         (s.maximized ? " maximized" : "") + (s.fullscreen ? " fullscreen" : "") + "\n";
}

bool FitFrame(SDL_Window* win, const WindowRect& wanted, WindowRect& placed) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) != 0 || !(top || left || bottom || right))
    return false;
  placed = PlaceRemembered(wanted, UsableAreas(), {top, left, bottom, right});
  if (placed.w != wanted.w || placed.h != wanted.h) SDL_SetWindowSize(win, placed.w, placed.h);
  SDL_SetWindowPosition(win, placed.x, placed.y);
  return true;
}

RendererPath PickRenderer(std::optional<RendererPath> forced) {
  if (forced) return *forced;
  if (auto env = FromEnvironment()) return *env;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver.empty() || driver == "offscreen" || driver == "dummy" || driver == "evdev") return RendererPath::Software;
  std::error_code ec;
  // No render node: whatever OpenGL there is runs on the CPU.
  if ((driver == "x11" || driver == "wayland" || driver == "kmsdrm") && !std::filesystem::exists("/dev/dri", ec))
    return RendererPath::Software;
  return OpenGlRunsOnCpu() ? RendererPath::Software : RendererPath::Accelerated;
}

PreparedWindow::~PreparedWindow() {
  for (auto it = atClose.rbegin(); it != atClose.rend(); ++it) (*it)();
  if (gone) return;
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

/// Starts SDL's video. Nothing in the game is typed as text, so the X input method is opened
/// without the keyboard's compose table: reading that table is half of what the video's start
/// costs before the window can show. Only this start sees the empty table; a table the player
/// named stays, and programs the game starts (a browser for a link) get the environment as it was.
bool StartVideo() {
  const bool ownTable = std::getenv("XCOMPOSEFILE") == nullptr;
  if (ownTable) setenv("XCOMPOSEFILE", "/dev/null", 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (ownTable) unsetenv("XCOMPOSEFILE");
  return started;
}

std::shared_ptr<PreparedWindow> Open(const WindowOptions& opt) {
  auto out = std::make_shared<PreparedWindow>();
  // The video driver reads the window class when it starts; a value from the environment stays.
  setenv("SDL_VIDEO_X11_WMCLASS", opt.windowClass.c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", opt.windowClass.c_str(), 0);
  // Given before the video starts, so that it does not first switch the screensaver off (a round
  // trip to the X server and one over the session bus) only to have it switched back on.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (!StartVideo()) {
    LogError(std::string("cannot open a window: ") + SDL_GetError());
    return out;
  }
  out->videoStarted = true;

  RendererPath path = PickRenderer(opt.renderer);
  // Software drawing presents through plain shared memory rather than through an OpenGL texture.
  if (path == RendererPath::Software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (path == RendererPath::Accelerated) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  // Where the player left it, else the asked size, else what fits this screen.
  const std::vector<WindowRect> areas = UsableAreas();
  const WindowRect primary = areas.empty() ? WindowRect{0, 0, 1024, 768} : areas.front();
  WindowRect place = FirstWindow(primary);
  const std::optional<WindowState> saved = opt.geometryFile ? ReadGeometry(*opt.geometryFile) : std::nullopt;
  if (saved) {
    place = PlaceRemembered(saved->rect, areas);
    if (saved->maximized) flags |= SDL_WINDOW_MAXIMIZED;
    out->startFullscreen = saved->fullscreen;
  } else if (opt.width > 0 && opt.height > 0) {
    place = {primary.x + (primary.w - opt.width) / 2, primary.y + (primary.h - opt.height) / 2, opt.width, opt.height};
  }
  SDL_Window* win = SDL_CreateWindow(opt.title.c_str(), place.x, place.y, place.w, place.h, flags);
  out->normal = place;
  out->frameToFit = !(flags & SDL_WINDOW_MAXIMIZED);
  SDL_Renderer* ren = nullptr;
  if (win && path == RendererPath::Accelerated) {
    ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!ren) {
      Log(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
      path = RendererPath::Software;
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  if (win && !ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!win || !ren) {
    LogError(std::string("cannot open a window: ") + SDL_GetError());
    if (win) SDL_DestroyWindow(win);
    return out;
  }
  out->win = win;
  out->ren = ren;
  // Shown at once in the frame's colour, not as garbage, until the first frame is drawn.
  SDL_SetRenderDrawColor(ren, kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b, 255);
  SDL_RenderClear(ren);
  SDL_RenderPresent(ren);
  return out;
}

}  // namespace

std::shared_ptr<PreparedWindow> OpenWindow(const WindowOptions& opt) { return Open(opt); }

}  // namespace engine::sdl
