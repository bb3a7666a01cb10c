#include "engine/sdl/window_gone.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>

#include "engine/log.hpp"

// Last: Xlib's macros would clash with the engine's names.
#include <SDL_syswm.h>

namespace engine::sdl {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// The X library keeps one error handler per process, and the process shows one window; atomic
// because Xlib may call the handler from another thread than the one watching.
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_gone{false};
std::atomic<ErrorHandler> g_previous{nullptr};

// Errors about the watched window (or about anything once it is gone: drawing into it, SDL
// destroying it at the end) mean it went away; any other error is the previous handler's.
int OnXError(Display* d, XErrorEvent* e) {
  const unsigned long win = g_window.load();
  if (g_gone.load() || (win != 0 && e->resourceid == win && (e->error_code == BadWindow || e->error_code == BadDrawable))) {
    g_gone.store(true);
    return 0;
  }
  const ErrorHandler previous = g_previous.load();
  return previous ? previous(d, e) : 0;
}

}  // namespace

void WatchForWindowGone(SDL_Window* win) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL loads the X library for itself; its error handler is set in that same copy.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  auto set = x11 ? reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")) : nullptr;
  if (!set) {
    Log("no X error handler: a window destroyed from outside ends the game at once");
    return;
  }
  g_window.store(info.info.x11.window);
  if (g_previous.load() == nullptr) {
    ErrorHandler previous = set(&OnXError);
    if (previous != &OnXError) g_previous.store(previous);
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowGone(const SDL_Event* e) {
  if (e && e->type == SDL_SYSWMEVENT && e->syswm.msg && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = e->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window.load()) g_gone.store(true);
  }
  return g_gone.load();
}

}  // namespace engine::sdl
