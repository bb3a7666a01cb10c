#pragma once
// What a page's entry point reads of the running game (the browser build only).
namespace engine {
class Engine;
}

namespace engine::sdl {

/// The engine whose frames the page runs; null before the window's run starts.
Engine* PageEngine();

/// The page hidden (another tab, the phone's home screen, a frozen page) or shown again: a hidden
/// page runs no frames; shown, it runs one for what changed.
void SetPageShown(bool shown);

}  // namespace engine::sdl
