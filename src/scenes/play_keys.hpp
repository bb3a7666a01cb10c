#pragma once
// The play screen from the keyboard: the aids' keys, and which tap catchers the focus skips.
#include "engine/object.hpp"

namespace scenes {

/// U or Ctrl+Z undo, H hint, S shuffle, L highlight, P pause, each pressing its button on `screen`
/// as a tap would; the background and the locked cards' overlays catch taps but are no choice,
/// so the focus passes them by. `cardTemplate`: the card every table copies (its overlay too).
void BindPlayKeys(engine::GameObject* screen, engine::GameObject* cardTemplate);

}  // namespace scenes
