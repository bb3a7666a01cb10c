#pragma once
// The desktop front end: opens a window and the sound device, turns mouse, touch and keys into
// engine input, runs the engine's frames on the real clock and draws only when the picture
// changed, sleeping in between so an idle board costs next to nothing.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/sdl/early_window.hpp"

namespace engine::sdl {

/// Runs the engine in a window until it asks to quit, the window is closed, or `runSeconds` of
/// game time have passed. Sets `eng.services.audio` for the run and puts the old value back at the
/// end. Returns 0, or 1 when no window could be opened or `beforeFrame` stopped the run.
int Run(Engine& eng, const WindowOptions& opt);

}  // namespace engine::sdl
