#include "engine/sdl/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/frame_waker.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/sdl/art_in_page.hpp"
#include "engine/sdl/frame_loop.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/sdl/viewport.hpp"
#include "engine/sdl/window_gone.hpp"

namespace engine::sdl {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;
/// Longest sleep with nothing due. Work from other threads wakes the loop itself (a finished
/// request, an ad's event); this only bounds how stale a component's own count of frame time
/// (the pause between interstitials) may grow on a still screen.
constexpr double kMaxSleep = 5.0;
/// A stall beyond the planned sleep (window dragged, machine suspended) counts as at most this.
constexpr double kMaxOvershoot = 0.1;
/// How long a picture drawn at a stand-in size waits before it is drawn sharp.
constexpr double kSharpenAfter = 0.12;

Painter::Options PainterOptions() {
  Painter::Options o;
  o.makeBudgetMs = NewPictureBudgetMs();
  return o;
}

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

WindowRect Geometry(SDL_Window* win) {
  WindowRect r;
  SDL_GetWindowPosition(win, &r.x, &r.y);
  SDL_GetWindowSize(win, &r.w, &r.h);
  return r;
}

void WriteGeometry(const std::filesystem::path& file, const WindowState& r) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".tmp";
  const std::string text = FormatGeometry(r);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    LogWarning("cannot keep the window geometry in " + file.string());
  }
}

struct Pointer {
  enum class Kind { None, Mouse, Finger } kind = Kind::None;
  SDL_FingerID finger = 0;
};

/// The window, its renderer and painter, and the translation of SDL events into engine input.
class FrontEnd {
 public:
  FrontEnd(Engine& eng, SDL_Window* win, SDL_Renderer* ren, const std::filesystem::path& assets, bool keepsPixels,
           const WindowRect& normal, bool frameToFit)
      : eng_(eng), win_(win), ren_(ren), painter_(ren, assets, PainterOptions()), keepsPixels_(keepsPixels), windowed_(normal),
        windowedBefore_(normal) {
    if (frameToFit) frameWanted_ = normal;
  }

  bool closed = false;
  /// A finished network request or an ad's event posts this so that a sleeping window runs a
  /// frame for it.
  Uint32 wakeEvent = static_cast<Uint32>(-1);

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
    if (!closed && WindowGone(&e)) {
      // Destroyed from outside: the game ends as when the player closes the window.
      LogWarning("the window was destroyed from outside; the game closes");
      eng_.Quit();
      closed = true;
      return true;
    }
    switch (e.type) {
      case SDL_QUIT:
        // Closed from the window manager (or ended by a signal): the game quits as the quit
        // dialog's Yes quits it, through the same request.
        eng_.Quit();
        closed = true;
        return true;
      case SDL_WINDOWEVENT:
        if (frameWanted_) {
          WindowRect placed;
          if (FitFrame(win_, *frameWanted_, placed)) {
            windowed_ = windowedBefore_ = placed;
            frameWanted_.reset();
          }
        }
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Log("the window was closed");
            eng_.Quit();
            closed = true;
            return true;
          case SDL_WINDOWEVENT_MOVED:
            NoteWindowed();
            return false;
          case SDL_WINDOWEVENT_LEAVE:
            eng_.PushPointerLeave();
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteWindowed();
            redraw_ = true;
            return true;
          case SDL_WINDOWEVENT_MAXIMIZED:
            // The new size may have come before the word that it is a maximised one.
            if (windowed_ == Geometry(win_)) windowed_ = windowedBefore_;
            redraw_ = true;
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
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
          eng_.Observe({Engine::InputEvent::Kind::Fullscreen});
          SetFullscreen(!Fullscreen());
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
      // Without a button held the mouse only hovers: buttons light up under it.
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_.kind == Pointer::Kind::Finger) return false;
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
        Up(FingerToCanvas(e.tfinger));
        eng_.PushPointerLeave();  // a lifted finger hovers over nothing
        return true;
      default:
        return e.type == wakeEvent;
    }
  }

  bool Fullscreen() const { return (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

  /// Fullscreen on the window's display. Without a window manager nobody acts on the fullscreen
  /// request, and the window would keep its size while the picture is laid out for the display;
  /// so the window is first moved and sized to the display itself.
  void SetFullscreen(bool on) {
    if (on == Fullscreen()) return;
    if (on) {
      NoteWindowed();
      SDL_Rect b;
      const int display = std::max(0, SDL_GetWindowDisplayIndex(win_));
      if (SDL_GetDisplayBounds(display, &b) == 0) {
        SDL_SetWindowPosition(win_, b.x, b.y);
        SDL_SetWindowSize(win_, b.w, b.h);
      }
      SDL_SetWindowFullscreen(win_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(win_, 0);
      SDL_SetWindowSize(win_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(win_, windowed_.x, windowed_.y);
    }
    redraw_ = true;
  }

  /// What the next run opens with: the window's place when it is neither fullscreen nor
  /// maximised, and whether it is either now.
  WindowState State() {
    NoteWindowed();
    const Uint32 flags = SDL_GetWindowFlags(win_);
    return {windowed_, (flags & SDL_WINDOW_MAXIMIZED) != 0, Fullscreen()};
  }

  /// Seconds until the next frame is wanted with no input: the next tween or routine, at once for
  /// a redraw, never more than the longest idle sleep.
  double WantedWait() const {
    const std::optional<double> due = eng_.NextWakeIn();
    double wait = due ? *due : kMaxSleep;
    if (redraw_) wait = 0;
    // A picture drawn with a stand-in is made sharp once its size holds; while it keeps changing
    // (a coin turning) the next step comes first, and no frame is spent in between.
    if (painter_.wantsRedraw()) wait = std::min(wait, kSharpenAfter);
    if (painter_.deferred()) wait = 0;
    return std::clamp(wait, 0.0, kMaxSleep);
  }

  /// Sleeps until something is due, input arrives, or the longest idle sleep is over, and never
  /// for less than one display refresh after the last frame. Returns the planned frame length.
  double WaitForWork(double lastFrame, double refresh) {
    const double wait = WantedWait();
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
    if (painter_.SetLanguage(eng_.services.device.language)) redraw_ = true;
    if (painter_.TakeNewFaces()) redraw_ = true;
    const std::vector<DrawItem> items = eng_.scene() ? BuildDrawList(*eng_.scene()) : std::vector<DrawItem>{};
    const std::uint64_t fp = Fingerprint(items);
    const Viewport vp = Current();
    const bool sameView = shownView_ && SameView(*shownView_, vp);
    if (!redraw_ && !painter_.wantsRedraw() && sameView && shown_ == fp) {
      painter_.Sweep();
      return;
    }
    // The software renderer keeps the last picture: a ticking clock repaints only the clock, and
    // only those pixels go to the window.
    if (keepsPixels_ && !redraw_) {
      if (painter_.DrawChanges(items, vp)) {
        const Painter::Box& c = painter_.changed();
        const SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderFlush(ren_);
        if (SDL_UpdateWindowSurfaceRects(win_, &r, 1) != 0) SDL_RenderPresent(ren_);
      }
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
    painter_.SetLanguage(eng_.services.device.language);
    painter_.TakeNewFaces();
    const std::vector<DrawItem> items = eng_.scene() ? BuildDrawList(*eng_.scene()) : std::vector<DrawItem>{};
    const Viewport vp = Current();
    for (int i = 0; i < 4; ++i) {
      painter_.Draw(items, vp);
      if (!painter_.wantsRedraw()) break;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, vp.pixelW, vp.pixelH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
      LogError(std::string("no screenshot: ") + SDL_GetError());
    } else if (SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
      LogError(std::string("no screenshot: ") + SDL_GetError());
    } else if (IMG_SavePNG(shot, file.c_str()) != 0) {
      LogError("cannot save the screenshot to " + file + ": " + IMG_GetError());
    } else {
      Log("screenshot saved to " + file);
    }
    if (shot) SDL_FreeSurface(shot);
    SDL_RenderPresent(ren_);
  }

 private:
  void NoteWindowed() {
    if (SDL_GetWindowFlags(win_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
    const WindowRect now = Geometry(win_);
    if (now == windowed_) return;
    windowedBefore_ = windowed_;
    windowed_ = now;
  }
  static bool SameView(const Viewport& a, const Viewport& b) {
    return a.pixelW == b.pixelW && a.pixelH == b.pixelH && a.canvas == b.canvas;
  }
  bool IsFinger(SDL_FingerID id) const { return pointer_.kind == Pointer::Kind::Finger && pointer_.finger == id; }
  Vec2 FingerToCanvas(const SDL_TouchFingerEvent& f) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    return Current().PointToCanvas(f.x * ww, f.y * wh);
  }
  /// One pointer at a time; a press beyond the window is nobody's, and beside the canvas only
  /// what reaches the window takes it (Scene::HitTest).
  bool Down(Pointer::Kind kind, SDL_FingerID finger, Vec2 p) {
    if (pointer_.kind != Pointer::Kind::None || !Current().InsideWindow(p)) return false;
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
  WindowRect windowed_;
  WindowRect windowedBefore_;
  /// Where the client area goes once the window manager has told the frame's size.
  std::optional<WindowRect> frameWanted_;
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

int Run(Engine& eng, const WindowOptions& opt) {
  const std::shared_ptr<PreparedWindow> window = opt.prepared && opt.prepared->ren ? opt.prepared : OpenWindow(opt);
  if (!window->ren) return 1;
  // Text and pictures start with the first window that draws them, and stop when it closes.
  if (!window->drawingStarted) {
    window->drawingStarted = true;
    if (TTF_Init() != 0) LogError(std::string("no text drawing: ") + TTF_GetError());
    window->atClose.push_back(&TTF_Quit);
    IMG_Init(IMG_INIT_PNG);
    window->atClose.push_back(&IMG_Quit);
  }
  SDL_Window* const win = window->win;
  WatchForWindowGone(win);
  // The program's icon on the window, for desktops that take it from there (X11's task bars);
  // others find it through the desktop entry that the window class names.
  const std::filesystem::path iconFile = opt.assetsRoot / "desktop" / (std::string(platform::kDesktopAppId) + ".svg");
  if (SDL_Surface* icon = IMG_Load(iconFile.c_str())) {
    SDL_SetWindowIcon(win, icon);
    SDL_FreeSurface(icon);
  } else {
    LogWarning("no window icon: " + iconFile.string() + ": " + IMG_GetError());
  }
  // Said once; a warning when the player's own language is among them.
  if (const MissingScripts missing = FindMissingScripts(opt.assetsRoot, eng.services.device.language); !missing.line.empty())
    LogAt(missing.languageNeedsOne ? LogLevel::Warning : LogLevel::Debug, missing.line);
  SDL_Renderer* const ren = window->ren;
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

  int exitCode = 0;
  {
    const WindowRect normal = window->normal.w > 0 ? window->normal : Geometry(win);
    FrontEnd fe(eng, win, ren, opt.assetsRoot, (info.flags & SDL_RENDERER_SOFTWARE) != 0, normal,
                window->frameToFit);
    if (opt.fullscreen || window->startFullscreen) fe.SetFullscreen(true);
    fe.wakeEvent = SDL_RegisterEvents(1);
    if (fe.wakeEvent != static_cast<Uint32>(-1)) {
      // SDL_PushEvent is safe from any thread and wakes SDL_WaitEventTimeout.
      const auto wake = [type = fe.wakeEvent] {
        SDL_Event ev{};
        ev.type = type;
        SDL_PushEvent(&ev);
      };
      SetFrameWaker(wake);
    }
    struct Frames final : FrameSource {
      Frames(Engine& e, FrontEnd& f, SDL_Window* w, SDL_Renderer* r, const WindowOptions& o, int& code)
          : eng(e), fe(f), ren(r), opt(o), exitCode(code), refresh(RefreshInterval(w)) {}
      Engine& eng;
      FrontEnd& fe;
      SDL_Renderer* ren;
      const WindowOptions& opt;
      int& exitCode;
      const double refresh;
      const bool fixed = opt.runSeconds.has_value();
      const double start = eng.Now();
      double lastFrame = Seconds();

      double WantedWait() override { return fixed ? 0.0 : fe.WantedWait(); }
      double WaitForWork() override { return fixed ? kFixedStep : fe.WaitForWork(lastFrame, refresh); }
      bool Step(double planned) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) fe.Handle(e);
        // Errors about a window already gone may come before its event does.
        if (!fe.closed && WindowGone()) fe.Handle(SDL_Event{});
        if (fe.closed || eng.quitRequested()) return false;
        if (opt.beforeFrame) {
          const FrameInput in = opt.beforeFrame();
          if (in.stop) {
            exitCode = 1;
            return false;
          }
          for (int i = 0; i < in.fullscreenToggles; ++i) fe.SetFullscreen(!fe.Fullscreen());
        }
        const double now = Seconds();
        const double dt = fixed ? kFixedStep : std::clamp(now - lastFrame, 0.0, planned + kMaxOvershoot);
        lastFrame = now;
        SDL_GetRendererOutputSize(ren, &eng.services.device.screenWidth, &eng.services.device.screenHeight);
        // What the window shows of the canvas: layouts follow it in the frame, the drawing after it
        // (a scene loaded in the frame learns it before it is drawn).
        Show();
        eng.Frame(dt);
        if (eng.quitRequested()) return false;
        Show();
        fe.DrawIfChanged();
        return !(fixed && eng.Now() - start >= *opt.runSeconds - 1e-9);
      }
      void Show() {
        if (!eng.scene()) return;
        const Viewport v = fe.Current();
        eng.scene()->visibleSize = v.Visible();
        eng.scene()->pointsPerUnit = v.PointsPerUnit();
      }
      Engine& engine() override { return eng; }
      Vec2 CanvasToPoint(Vec2 p) override { return fe.Current().CanvasToPoint(p); }
      void Finish() override {
        if (opt.screenshot) fe.Screenshot(*opt.screenshot);
        if (opt.geometryFile) WriteGeometry(*opt.geometryFile, fe.State());
        SetFrameWaker({});
      }
    } frames(eng, fe, win, ren, opt, exitCode);
    RunFrames(frames);
  }

  if (WindowGone()) window->gone = true;
  if (mixer) mixer->StopAll();
  eng.services.audio = previous;
  mixer.reset();
  return exitCode;
}

}  // namespace engine::sdl
