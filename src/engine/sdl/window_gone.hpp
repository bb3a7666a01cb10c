#pragma once
// A window destroyed from outside the game (a tool, a window manager that crashed): the display
// system says so with an event, or with errors about the window once it is gone. Either ends the
// run as a close does, rather than the display library ending the process.
union SDL_Event;
struct SDL_Window;

namespace engine::sdl {

/// Watches `win` from now on (one window per process).
void WatchForWindowGone(SDL_Window* win);
/// True once the watched window is known to be gone; `e` (if given) is looked at first.
bool WindowGone(const SDL_Event* e = nullptr);

}  // namespace engine::sdl
