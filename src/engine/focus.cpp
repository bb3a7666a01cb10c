#include "engine/focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace engine {
namespace {

// Centres closer than this in height count as one row for Tab.
constexpr float kRowTolerance = 24.0f;

Vec2 Centre(const Button* b) {
  const Rect r = b->gameObject()->WorldRect();
  return {r.x, r.y};
}

void Collect(const GameObject* o, std::vector<Button*>& out) {
  if (!o->activeSelf() || o->destroyed()) return;
  for (auto& c : o->components())
    if (auto* b = dynamic_cast<Button*>(c.get())) out.push_back(b);
  for (auto& ch : o->children()) Collect(ch.get(), out);
}

// The nearest window above `o` that cuts what it holds (a scrolling list), if any.
const GameObject* ClippingWindow(const GameObject* o) {
  for (const GameObject* p = o->parent(); p; p = p->parent())
    for (auto& c : p->components())
      if (c->ClipsChildren()) return p;
  return nullptr;
}

bool Reachable(const Scene& scene, const Button* b) {
  if (!b->interactable || !b->focusable) return false;
  const Rect r = b->gameObject()->WorldRect();
  if (r.w <= 0 || r.h <= 0) return false;
  // A button scrolled out of its list's window is reached while the window is: the list brings
  // it into view when the focus lands on it.
  if (const GameObject* window = ClippingWindow(b->gameObject()); window && !window->WorldRect().Contains({r.x, r.y})) {
    const Rect w = window->WorldRect();
    for (const GameObject* hit = scene.HitTest({w.x, w.y}); hit; hit = hit->parent())
      if (hit == window) return true;
    return false;
  }
  // On screen: in the canvas, or in what the window shows beside it (the hit test then says
  // whether the button reaches out there).
  const Vec2 shown{std::max(scene.visibleSize.x, scene.referenceResolution.x), std::max(scene.visibleSize.y, scene.referenceResolution.y)};
  if (std::fabs(r.x) > shown.x / 2 || std::fabs(r.y) > shown.y / 2) return false;
  return scene.TapTargetAt({r.x, r.y}) == b;
}

void ReadingOrder(std::vector<Button*>& buttons) {
  std::stable_sort(buttons.begin(), buttons.end(), [](Button* a, Button* b) { return Centre(a).y > Centre(b).y; });
  for (auto row = buttons.begin(); row != buttons.end();) {
    const float top = Centre(*row).y;
    auto end = std::find_if(row, buttons.end(), [top](Button* b) { return top - Centre(b).y > kRowTolerance; });
    std::stable_sort(row, end, [](Button* a, Button* b) { return Centre(a).x < Centre(b).x; });
    row = end;
  }
}

bool FindPager(const Scene& scene, const GameObject* o) {
  if (!o->activeSelf() || o->destroyed()) return false;
  if (auto* v = o->GetComponent<ScrollView>(); v && v->arrowKeysTurnPages) {
    // Reached when a tap at its middle lands on it or on what it holds (not on a dialog above).
    const Rect r = o->WorldRect();
    for (const GameObject* hit = scene.HitTest({r.x, r.y}); hit; hit = hit->parent())
      if (hit == o) return true;
  }
  for (auto& ch : o->children())
    if (FindPager(scene, ch.get())) return true;
  return false;
}

}  // namespace

bool PagesWithArrows(const Scene& scene) { return FindPager(scene, scene.root()); }

std::vector<Button*> ReachableButtons(const Scene& scene) {
  std::vector<Button*> all;
  Collect(scene.root(), all);
  std::vector<Button*> out;
  for (Button* b : all)
    if (Reachable(scene, b)) out.push_back(b);
  ReadingOrder(out);
  return out;
}

Button* KeyboardFocus::Current() const { return life_.expired() ? nullptr : focused_; }

void KeyboardFocus::Focus(Button* b) {
  focused_ = b;
  life_ = b && b->gameObject() ? b->gameObject()->LifeToken() : std::weak_ptr<const void>{};
  if (b && b->gameObject()) {
    last_ = b->gameObject()->WorldRect();
    hasLast_ = true;
  }
}

Button* KeyboardFocus::Shown(const Scene& scene) const {
  Button* b = Current();
  return visible_ && b && Reachable(scene, b) ? b : nullptr;
}

Button* KeyboardFocus::Step(const std::vector<Button*>& reach, const KeyPress& key) const {
  Button* cur = Current();
  const auto at = std::find(reach.begin(), reach.end(), cur);
  const bool onOne = at != reach.end();
  const Vec2 from = onOne ? Centre(cur) : hasLast_ ? Vec2{last_.x, last_.y} : Vec2{0, 0};

  if (key.key == Key::Tab) {
    if (onOne) {
      const auto i = static_cast<std::size_t>(at - reach.begin());
      const std::size_t n = reach.size();
      return reach[key.shift ? (i + n - 1) % n : (i + 1) % n];
    }
    if (!hasLast_) return key.shift ? reach.back() : reach.front();
    // Continue in reading order from where the focus was.
    for (Button* b : reach) {
      const Vec2 c = Centre(b);
      if (c.y < from.y - kRowTolerance || (std::fabs(c.y - from.y) <= kRowTolerance && c.x > from.x)) return b;
    }
    return reach.front();
  }

  // An arrow: the nearest button that lies that way, straying sideways costing double.
  Vec2 dir{0, 0};
  switch (key.key) {
    case Key::Left: dir = {-1, 0}; break;
    case Key::Right: dir = {1, 0}; break;
    case Key::Up: dir = {0, 1}; break;
    case Key::Down: dir = {0, -1}; break;
    default: return nullptr;
  }
  // Buttons within 45 degrees of the arrow come first; then anything on that side of the focus.
  // Without a focus to move from, an arrow takes what lies nearest that way, or nearest at all.
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : reach) {
    if (b == cur && onOne) continue;
    const Vec2 c = Centre(b);
    const float along = (c.x - from.x) * dir.x + (c.y - from.y) * dir.y;
    const float side = std::fabs((c.x - from.x) * dir.y - (c.y - from.y) * dir.x);
    if (along <= 1.0f && onOne) continue;
    float score = along > 1.0f ? along + 2 * side : 4 * std::fabs(along) + 2 * side + 2e4f;
    if (along > 1.0f && side > along) score += 1e4f;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  return best;
}

bool KeyboardFocus::OnKey(Scene& scene, const KeyPress& key) {
  if ((key.key == Key::Left || key.key == Key::Right) && PagesWithArrows(scene)) return false;
  const std::vector<Button*> reach = ReachableButtons(scene);
  if (key.key == Key::Letter) {
    for (Button* b : reach)
      for (const KeyPress& k : b->keys)
        if (k.letter == key.letter && k.ctrl == key.ctrl) {
          b->Click();
          return true;
        }
    return false;
  }
  if (reach.empty()) return false;
  Button* cur = Current();
  const bool onOne = cur && std::find(reach.begin(), reach.end(), cur) != reach.end();
  if (key.key == Key::Enter || key.key == Key::Space) {
    if (visible_ && onOne) {
      cur->Click();
      return true;
    }
    // The first key shows where the focus is before anything is pressed.
    if (!onOne) Focus(reach.front());
    visible_ = true;
    return true;
  }
  if (key.key != Key::Tab && key.key != Key::Left && key.key != Key::Right && key.key != Key::Up && key.key != Key::Down)
    return false;
  if (!visible_ && onOne) {
    visible_ = true;
    return true;
  }
  // Nothing lies that way: the key is the screen's (the level select turns a page with it).
  Button* next = Step(reach, key);
  if (!next) return false;
  visible_ = true;
  Focus(next);
  return true;
}

}  // namespace engine
