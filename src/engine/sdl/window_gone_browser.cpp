#include "engine/sdl/window_gone.hpp"

namespace engine::sdl {

// The page's canvas goes only with the page.
void WatchForWindowGone(SDL_Window*) {}
bool WindowGone(const SDL_Event*) { return false; }

}  // namespace engine::sdl
