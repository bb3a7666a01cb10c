// Opens the game's window as the program does and reports where the X server really put it:
//   window_probe GEOMETRY_FILE [--fullscreen] STEP...
// Steps run at a frame number: "f11@N" presses F11, "move@N:X,Y,W,H" moves and sizes the window
// as a player dragging it would, "xf11@N" sends the window an F11 key press through the X server,
// "report@N" prints "x11 X Y W H" (the window as the X server has it, relative to the screen) and
// "compose VALUE" (the XCOMPOSEFILE the program now has). The run ends a few frames after the
// last step.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/sdl/window.hpp"

// Last: Xlib's macros (KeyPress, None ...) would clash with the engine's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace engine;

namespace {

struct Step {
  int frame;
  std::string what;
  int x = 0, y = 0, w = 0, h = 0;
};

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), "Tile Match") == 0) return w;
  return nullptr;
}

void Report(SDL_Window* win) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::printf("no x11 window\n");
    return;
  }
  Display* dpy = info.info.x11.display;
  XSync(dpy, False);
  XWindowAttributes a;
  XGetWindowAttributes(dpy, info.info.x11.window, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, info.info.x11.window, a.root, 0, 0, &x, &y, &child);
  std::printf("x11 %d %d %d %d\n", x, y, a.width, a.height);
  const char* compose = std::getenv("XCOMPOSEFILE");
  std::printf("compose %s\n", compose ? compose : "(unset)");
  XClassHint hint{};
  if (XGetClassHint(dpy, info.info.x11.window, &hint)) {
    std::printf("class %s\n", hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  std::fflush(stdout);
}

// A key pressed and let go as the X server delivers it: through the window's input method.
void SendKey(SDL_Window* win, KeySym sym) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* dpy = info.info.x11.display;
  XKeyEvent k{};
  k.display = dpy;
  k.window = info.info.x11.window;
  k.root = DefaultRootWindow(dpy);
  k.same_screen = True;
  k.keycode = XKeysymToKeycode(dpy, sym);
  for (int type : {KeyPress, KeyRelease}) {
    k.type = type;
    XSendEvent(dpy, k.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&k));
  }
  XFlush(dpy);
}

class Script : public Component {
 public:
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Script>(*this); }
  void Update(float) override {
    // Give the X server time to act on what the last frame asked.
    SDL_Delay(5);
    ++frame_;
    int last = 0;
    for (const Step& s : steps_) {
      last = std::max(last, s.frame);
      if (s.frame != frame_) continue;
      SDL_Window* win = GameWindow();
      if (s.what == "report") {
        Report(win);
      } else if (s.what == "f11") {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        e.key.windowID = SDL_GetWindowID(win);
        SDL_PushEvent(&e);
      } else if (s.what == "xf11") {
        SendKey(win, XK_F11);
      } else if (s.what == "move") {
        SDL_SetWindowSize(win, s.w, s.h);
        SDL_SetWindowPosition(win, s.x, s.y);
      }
    }
    if (frame_ > last + 5) engine().Quit();
  }

 private:
  std::vector<Step> steps_;
  int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sdl::WindowOptions opt;
  opt.geometryFile = argv[1];
  opt.audio = false;
  opt.runSeconds = 100;  // fixed frames; the script quits long before
  std::vector<Step> steps;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fullscreen") {
      opt.fullscreen = true;
      continue;
    }
    Step s;
    const auto at = a.find('@');
    if (at == std::string::npos) return 2;
    s.what = a.substr(0, at);
    s.frame = std::atoi(a.c_str() + at + 1);
    if (const auto colon = a.find(':'); colon != std::string::npos)
      std::sscanf(a.c_str() + colon + 1, "%d,%d,%d,%d", &s.x, &s.y, &s.w, &s.h);
    steps.push_back(s);
  }
  Engine eng;
  NullAudioDevice silent;
  eng.services.audio = &silent;
  eng.RegisterScene("probe", [&](Scene& sc) { sc.root()->AddChild("script")->AddComponent<Script>(steps); });
  eng.LoadScene(0);
  return sdl::Run(eng, opt);
}
