#include "engine/sdl/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/sdl/viewport.hpp"

namespace engine::sdl {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;
/// Longest sleep with nothing due, so that per-frame counters (a play clock) still tick.
constexpr double kMaxSleep = 0.5;
/// A stall beyond the planned sleep (window dragged, machine suspended) counts as at most this.
constexpr double kMaxOvershoot = 0.1;

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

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
  Log("TILEMATCH_RENDERER=" + std::string(v) + " is neither software nor accelerated; ignored");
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

struct Pointer {
  enum class Kind { None, Mouse, Finger } kind = Kind::None;
  SDL_FingerID finger = 0;
};

/// The window, its renderer and painter, and the translation of SDL events into engine input.
class FrontEnd {
 public:
  FrontEnd(Engine& eng, SDL_Window* win, SDL_Renderer* ren, const std::filesystem::path& assets, bool keepsPixels)
      : eng_(eng), win_(win), ren_(ren), painter_(ren, assets), keepsPixels_(keepsPixels) {}

  bool closed = false;

  Viewport Current() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetRendererOutputSize(ren_, &pw, &ph);
    const Vec2 canvas = eng_.scene() ? eng_.scene()->referenceResolution : Vec2{720.0f, 1280.0f};
    return Viewport::Fit(canvas, pw, ph, ww > 0 ? static_cast<float>(pw) / ww : 1.0f);
  }

  static std::optional<KeyPress> GameKey(const SDL_Keysym& ks) {
    KeyPress p;
    p.ctrl = (ks.mod & KMOD_CTRL) != 0;
    p.shift = (ks.mod & KMOD_SHIFT) != 0;
    switch (ks.sym) {
      case SDLK_LEFT: p.key = Key::Left; return p;
      case SDLK_RIGHT: p.key = Key::Right; return p;
      case SDLK_UP: p.key = Key::Up; return p;
      case SDLK_DOWN: p.key = Key::Down; return p;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: p.key = Key::Enter; return p;
      case SDLK_SPACE: p.key = Key::Space; return p;
      case SDLK_TAB: p.key = Key::Tab; return p;
      default: break;
    }
    if (ks.sym >= SDLK_a && ks.sym <= SDLK_z) {
      p.key = Key::Letter;
      p.letter = static_cast<char>('a' + (ks.sym - SDLK_a));
      return p;
    }
    return std::nullopt;
  }

  /// Feeds one event to the engine. True when it should lead to a frame soon.
  bool Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed = true;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closed = true;
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            redraw_ = true;
            return true;
          default:
            return false;
        }
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        painter_.Reset();
        redraw_ = true;
        return true;
      case SDL_KEYDOWN: {
        if (e.key.repeat) return false;
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
          eng_.PushBackKey();
          return true;
        }
        if (k == SDLK_F11) {
          const bool full = (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          redraw_ = true;
          return true;
        }
        if (const auto key = GameKey(e.key.keysym)) {
          eng_.PushKey(*key);
          return true;
        }
        return false;
      }
      case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) return false;
        eng_.PushWheel(notches);
        return true;
      }
      // SDL also reports each touch as a mouse event; the fingers themselves are taken below.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        return Down(Pointer::Kind::Mouse, 0, Current().PointToCanvas(e.button.x, e.button.y));
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_.kind != Pointer::Kind::Mouse) return false;
        eng_.PushPointerMove(Current().PointToCanvas(e.motion.x, e.motion.y));
        return true;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            pointer_.kind != Pointer::Kind::Mouse)
          return false;
        return Up(Current().PointToCanvas(e.button.x, e.button.y));
      case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // a mouse echoed as a finger
        return Down(Pointer::Kind::Finger, e.tfinger.fingerId, FingerToCanvas(e.tfinger));
      case SDL_FINGERMOTION:
        if (!IsFinger(e.tfinger.fingerId)) return false;
        eng_.PushPointerMove(FingerToCanvas(e.tfinger));
        return true;
      case SDL_FINGERUP:
        if (!IsFinger(e.tfinger.fingerId)) return false;
        return Up(FingerToCanvas(e.tfinger));
      default:
        return false;
    }
  }

  /// Sleeps until something is due, input arrives, or the longest idle sleep is over, and never
  /// for less than one display refresh after the last frame. Returns the planned frame length.
  double WaitForWork(double lastFrame, double refresh) {
    const std::optional<double> due = eng_.NextWakeIn();
    double wait = due ? *due : kMaxSleep;
    if (redraw_ || painter_.wantsRedraw()) wait = 0;
    wait = std::clamp(wait, 0.0, kMaxSleep);
    const double earliest = lastFrame + refresh;
    double deadline = std::max(lastFrame + wait, earliest);
    const double planned = deadline - lastFrame;
    for (;;) {
      const double left = deadline - Seconds();
      if (left <= 0) break;
      SDL_Event e;
      if (!SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(left * 1000.0)))) break;
      if (Handle(e)) deadline = std::min(deadline, earliest);
    }
    return planned;
  }

  /// Draws when the picture, the window or a stand-in texture asks for it.
  void DrawIfChanged() {
    const std::vector<DrawItem> items = eng_.scene() ? BuildDrawList(*eng_.scene()) : std::vector<DrawItem>{};
    const std::uint64_t fp = Fingerprint(items);
    const Viewport vp = Current();
    const bool sameView = shownView_ && SameView(*shownView_, vp);
    if (!redraw_ && !painter_.wantsRedraw() && sameView && shown_ == fp) return;
    // The software renderer keeps the last picture: a ticking clock repaints only the clock.
    if (keepsPixels_ && !redraw_) {
      if (painter_.DrawChanges(items, vp)) SDL_RenderPresent(ren_);
    } else {
      painter_.Draw(items, vp);
      SDL_RenderPresent(ren_);
    }
    shown_ = fp;
    shownView_ = vp;
    redraw_ = false;
  }

  /// Draws the current picture until it is sharp, reads it back and saves it.
  void Screenshot(const std::string& file) {
    const std::vector<DrawItem> items = eng_.scene() ? BuildDrawList(*eng_.scene()) : std::vector<DrawItem>{};
    const Viewport vp = Current();
    for (int i = 0; i < 4; ++i) {
      painter_.Draw(items, vp);
      if (!painter_.wantsRedraw()) break;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, vp.pixelW, vp.pixelH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
      Log(std::string("no screenshot: ") + SDL_GetError());
    } else if (SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
      Log(std::string("no screenshot: ") + SDL_GetError());
    } else if (IMG_SavePNG(shot, file.c_str()) != 0) {
      Log("cannot save the screenshot to " + file + ": " + IMG_GetError());
    } else {
      Log("screenshot saved to " + file);
    }
    if (shot) SDL_FreeSurface(shot);
    SDL_RenderPresent(ren_);
  }

 private:
  static bool SameView(const Viewport& a, const Viewport& b) {
    return a.pixelW == b.pixelW && a.pixelH == b.pixelH && a.canvas == b.canvas;
  }
  bool IsFinger(SDL_FingerID id) const { return pointer_.kind == Pointer::Kind::Finger && pointer_.finger == id; }
  Vec2 FingerToCanvas(const SDL_TouchFingerEvent& f) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    return Current().PointToCanvas(f.x * ww, f.y * wh);
  }
  /// One pointer at a time; a press on the bars outside the canvas is nobody's.
  bool Down(Pointer::Kind kind, SDL_FingerID finger, Vec2 p) {
    if (pointer_.kind != Pointer::Kind::None || !Current().InsideCanvas(p)) return false;
    pointer_ = {kind, finger};
    eng_.PushPointerDown(p);
    return true;
  }
  bool Up(Vec2 p) {
    pointer_ = {};
    eng_.PushPointerUp(p);
    return true;
  }

  Engine& eng_;
  SDL_Window* win_;
  SDL_Renderer* ren_;
  Painter painter_;
  bool keepsPixels_;
  Pointer pointer_;
  bool redraw_ = true;
  std::optional<std::uint64_t> shown_;
  std::optional<Viewport> shownView_;
};

double RefreshInterval(SDL_Window* win) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(win);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    return 1.0 / std::min(mode.refresh_rate, 240);
  return 1.0 / 60.0;
}

}  // namespace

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

int Run(Engine& eng, const WindowOptions& opt) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log(std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (TTF_Init() != 0) Log(std::string("no text drawing: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);

  RendererPath path = PickRenderer(opt.renderer);
  // Software drawing presents through plain shared memory rather than through an OpenGL texture.
  if (path == RendererPath::Software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (path == RendererPath::Accelerated) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* win = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, opt.width), std::max(1, opt.height), flags);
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
    Log(std::string("cannot open a window: ") + SDL_GetError());
    if (win) SDL_DestroyWindow(win);
    IMG_Quit();
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(ren, &info);
  Log(std::string("drawing with the ") + (info.name ? info.name : "?") + " renderer");

  std::unique_ptr<MixerAudioDevice> mixer;
  NullAudioDevice silent;
  AudioDevice* const previous = eng.services.audio;
  if (opt.audio) {
    mixer = MixerAudioDevice::Open(opt.assetsRoot);  // logs its own line when there is no device
    eng.services.audio = mixer ? static_cast<AudioDevice*>(mixer.get()) : &silent;
  } else if (!previous) {
    eng.services.audio = &silent;
  }

  {
    FrontEnd fe(eng, win, ren, opt.assetsRoot, (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    const double refresh = RefreshInterval(win);
    const bool fixed = opt.runSeconds.has_value();
    const double start = eng.Now();
    double lastFrame = Seconds();
    while (true) {
      const double planned = fixed ? kFixedStep : fe.WaitForWork(lastFrame, refresh);
      SDL_Event e;
      while (SDL_PollEvent(&e)) fe.Handle(e);
      if (fe.closed || eng.quitRequested()) break;
      const double now = Seconds();
      const double dt = fixed ? kFixedStep : std::clamp(now - lastFrame, 0.0, planned + kMaxOvershoot);
      lastFrame = now;
      eng.Frame(dt);
      if (eng.quitRequested()) break;
      fe.DrawIfChanged();
      if (fixed && eng.Now() - start >= *opt.runSeconds - 1e-9) break;
    }
    if (opt.screenshot) fe.Screenshot(*opt.screenshot);
  }

  if (mixer) mixer->StopAll();
  eng.services.audio = previous;
  mixer.reset();
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  IMG_Quit();
  TTF_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}

}  // namespace engine::sdl
