#pragma once
// How a full-screen panel is shown and hidden: opacity, touch switch, and its place. A hidden
// panel is moved far outside the view as well as made transparent, so nothing of it can be hit.
#include <string_view>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "names/navigation_names.hpp"

namespace game::flow::screens {

inline constexpr engine::Vec2 kShownAt{0, 0};
inline constexpr engine::Vec2 kHiddenAt{10000, 10000};

/// Shows the panel; a screen (`name` given) is also recorded as shown in the navigation.
inline void ShowScreen(engine::PanelGroup* group, std::string_view name = {}) {
  if (!group) return;
  group->alpha = 1;
  group->blocksRaycasts = true;
  group->gameObject()->localPosition = kShownAt;
  if (engine::Scene* s = group->gameObject()->scene(); s && !name.empty()) s->navigation().ShowScreen(name);
}

inline void HideScreen(engine::PanelGroup* group, std::string_view name = {}) {
  if (!group) return;
  group->alpha = 0;
  group->blocksRaycasts = false;
  group->gameObject()->localPosition = kHiddenAt;
  if (engine::Scene* s = group->gameObject()->scene(); s && !name.empty()) s->navigation().HideScreen(name);
}

/// Shown: opaque (exactly 1, as the settings dialog asks of the play screen).
inline bool IsShown(const engine::PanelGroup* group) { return group && group->alpha == 1.0f; }

inline void SetShown(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace game::flow::screens
