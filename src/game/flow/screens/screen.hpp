#pragma once
// How a full-screen panel is shown and hidden: opacity, touch switch, and its place. A hidden
// panel is moved far outside the view as well as made transparent, so nothing of it can be hit.
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::flow {

inline constexpr engine::Vec2 kShownAt{0, 0};
inline constexpr engine::Vec2 kHiddenAt{10000, 10000};

inline void ShowScreen(engine::PanelGroup* group) {
  if (!group) return;
  group->alpha = 1;
  group->blocksRaycasts = true;
  group->gameObject()->localPosition = kShownAt;
}

inline void HideScreen(engine::PanelGroup* group) {
  if (!group) return;
  group->alpha = 0;
  group->blocksRaycasts = false;
  group->gameObject()->localPosition = kHiddenAt;
}

/// Shown: opaque (exactly 1, as the settings dialog asks of the play screen).
inline bool IsShown(const engine::PanelGroup* group) { return group && group->alpha == 1.0f; }

inline void SetShown(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace game::flow
