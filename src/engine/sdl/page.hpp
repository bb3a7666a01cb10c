#pragma once
// What a page's entry point reads of the running game (the browser build only).
namespace engine {
class Engine;
}

namespace engine::sdl {

/// The engine whose frames the page runs; null before the window's run starts.
Engine* PageEngine();

}  // namespace engine::sdl
