#pragma once
// The keys the game reads.

namespace engine {

/// Keys the game reads besides the back key (Escape and the Android back key stay `PushBackKey`).
enum class Key { Left, Right, Up, Down, Enter, Space, Tab, Letter };

/// One key press (repeats of a held key are not reported).
struct KeyPress {
  Key key = Key::Enter;
  char letter = 0;  ///< 'a' to 'z' for Key::Letter
  bool ctrl = false;
  bool shift = false;
};

}  // namespace engine
