/*
 * Creates sprites and gives the UI components their behaviour: button clicks and tints, content
 * dragging, clip playback and fitting to the window. Pointer handlers check that their component
 * is active and then call the callbacks set on it, while Animation and WindowFill work from
 * Update.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "engine/engine.hpp"

namespace engine {

SpriteRef MakeSprite(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, SpriteRef> cache;
  std::lock_guard lock(mutex);
  // Equal paths share one Sprite, and the cache keeps its own reference, so an entry lives until
  // the program exits.
  auto& slot = cache[path];
  if (!slot) slot = std::make_shared<Sprite>(Sprite{path, nullptr});
  return slot;
}

SpriteRef MakeSprite(std::shared_ptr<const Bitmap> bitmap) {
  if (!bitmap) return nullptr;
  static std::atomic<std::uint64_t> serial{0};
  auto s = std::make_shared<Sprite>();
  // The serial gives each call its own path, even for the same bitmap: "memory:1", then
  // "memory:2".
  s->path = "memory:" + std::to_string(++serial);
  s->bitmap = std::move(bitmap);
  return s;
}

void Button::OnPointerClick(Vec2) {
  if (interactable) Click();
}

Color Button::Tint(const Scene& scene) const {
  // The order sets the priority: disabled beats pressed, and pressed beats hovered.
  if (!interactable) return disabledTint;
  if (scene.pressed() == this) return pressedTint;
  if (scene.hovered() == this) return hoverTint;
  return Color{1, 1, 1, 1};
}

// Does not look at interactable; only the pointer path does, so a direct call also fires on a
// disabled button.
void Button::Click() {
  auto listeners = onClick;  // a listener may rebind the button
  for (auto& fn : listeners)
    if (fn) fn();
}

void ScrollView::OnBeginDrag(Vec2 p) {
  if (enabled && onBeginDrag) onBeginDrag(p);
}

void ScrollView::OnDrag(Vec2 p, Vec2 delta) {
  if (!enabled) return;
  if (moveContent && content) {
    if (horizontal) content->localPosition.x += delta.x;
    if (vertical) content->localPosition.y += delta.y;
  }
  // Called after the content has moved, so the callback sees the new position and can correct it.
  if (onDrag) onDrag(p, delta);
}

void ScrollView::OnEndDrag(Vec2 p) {
  if (enabled && onEndDrag) onEndDrag(p);
}

void Animation::Play() {
  time_ = 0.0f;
  playing_ = true;
  if (onSample) onSample(0.0f);
}

void Animation::Update(float dt) {
  if (!playing_) return;
  if (Engine* e = loadedEngine()) {
    if (framesPerSecond > 0)
      e->RequestFrameIn(1.0 / framesPerSecond);
    else
      e->RequestFrame();
  }
  const float before = time_;
  time_ += dt * speed;
  // The window excludes its start and includes its end: a step from 0.25 to 0.5 fires an event at
  // 0.5 but not one at 0.25, which the step before covered.
  for (auto& e : events)
    if (e.time > before && e.time <= time_ && e.fn) e.fn();
  if (time_ >= duration) {
    if (loop && duration > 0) {
      // Keeps the overshoot so the loop stays in time: 1.25 in a clip of length 1 continues at
      // 0.25.
      time_ = std::fmod(time_, duration);
    } else {
      time_ = duration;
      playing_ = false;
    }
  }
  if (onSample) onSample(time_);
}

void WindowFill::Update(float) { Fit(); }

void WindowFill::Fit() {
  GameObject* o = gameObject();
  const Scene* scene = o ? o->scene() : nullptr;
  if (!scene) return;
  // The size is captured once, before the first change; measuring it again would make each fit
  // build on the last.
  if (!haveDesign_) {
    designSize_ = o->size;
    haveDesign_ = true;
  }
  const Vec2 shown{std::max(scene->visibleSize.x, scene->referenceResolution.x),
                   std::max(scene->visibleSize.y, scene->referenceResolution.y)};
  Vec2 size = designSize_;
  if (mode == Mode::Stretch) {
    size = {std::max(designSize_.x, shown.x), std::max(designSize_.y, shown.y)};
  } else if (designSize_.x > 0 && designSize_.y > 0) {
    // Uniform scale that covers both axes and never shrinks: a 1920x1080 design shown at 2400x1080
    // gets k = 1.25 and becomes 2400x1350, where Stretch gives 2400x1080.
    const float k = std::max({1.0f, shown.x / designSize_.x, shown.y / designSize_.y});
    size = {designSize_.x * k, designSize_.y * k};
  }
  o->size = size;
}

}  // namespace engine
