#pragma once
// Playing from the keyboard: a focus among the buttons a player could tap now. Tab and Shift+Tab
// go through them in reading order, the arrows to the nearest one in that direction (Left and
// Right stay with a paged view that turns with them), Enter and Space press the focused one, and
// a button's own keys press it, all as a tap would. The ring shows from the first such key until
// the next pointer press, so mouse and touch players never see it.
#include <memory>
#include <vector>

#include "engine/math.hpp"

namespace engine {

class Button;
class Scene;
struct KeyPress;

/// Buttons that keys can reach now, in reading order (rows from the top, each left to right):
/// interactable, focusable, active, and the topmost tap target at their centre inside the canvas,
/// so nothing hidden, covered by a dialog or switched off for touches is reachable.
std::vector<Button*> ReachableButtons(const Scene& scene);

/// True while a scroll view that turns its pages with Left and Right can be reached.
bool PagesWithArrows(const Scene& scene);

class KeyboardFocus {
 public:
  /// Takes one key press; true when it used it (moved or showed the ring, pressed a button). An
  /// arrow with nothing that way, or a key no button has, is left to the screen.
  bool OnKey(Scene& scene, const KeyPress& key);
  /// A pointer press hides the ring.
  void Hide() { visible_ = false; }
  /// The focused button while the ring shows and the button can still be reached; else null.
  Button* Shown(const Scene& scene) const;
  /// Puts the focus on `b` (shown or not, as the ring is).
  void Focus(Button* b);

 private:
  Button* Current() const;
  Button* Step(const std::vector<Button*>& reach, const KeyPress& key) const;

  Button* focused_ = nullptr;
  std::weak_ptr<const void> life_;
  Rect last_{};  ///< where the focus was, so a focus that went away continues from there
  bool hasLast_ = false;
  bool visible_ = false;
};

/// Rings drawn around a focused rectangle (canvas units): a dark edge and a bright band inside it.
struct FocusRingStyle {
  Color edge{0.12f, 0.08f, 0.03f, 0.9f};
  Color band{1.0f, 0.84f, 0.18f, 1.0f};
  float gap = 4.0f;        ///< between the button's edge and the ring
  float bandWidth = 6.0f;
  float edgeWidth = 2.5f;
};

}  // namespace engine
