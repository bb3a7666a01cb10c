/*
 * Builds sprites and gives the interface components their behaviour: button clicks and tints,
 * drags, timed clips and fitting to the window. The layout components start from the sizes, scales
 * or places they noted earlier and work out new ones from what the scene shows now, so running
 * them again does not pile one growth on another. LeastSize and SideBySide both ask LegibleScale
 * how much larger an object must be, and then limit that by the room the window has. Without a
 * scene, the layout methods return and change nothing.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/engine.hpp"

namespace engine {

SpriteRef MakeSprite(const std::string& path) {
  // Names of packaged pictures, the same for every run in the process: shared, under a lock.
  static std::mutex mutex;
  static std::map<std::string, SpriteRef> cache;
  std::lock_guard lock(mutex);
  // The first request for a path creates an empty slot here, filled on the next line. Nothing
  // erases entries, so a sprite stays alive and keeps its address until the process ends.
  auto& slot = cache[path];
  if (!slot) slot = std::make_shared<Sprite>(Sprite{path, nullptr});
  return slot;
}

SpriteRef MakeSprite(std::shared_ptr<const Bitmap> bitmap) {
  if (!bitmap) return nullptr;
  // Unique in the process, since painters key their textures by name; atomic for other threads.
  static std::atomic<std::uint64_t> serial{0};
  auto s = std::make_shared<Sprite>();
  s->path = "memory:" + std::to_string(++serial);
  s->bitmap = std::move(bitmap);
  return s;
}

void Button::OnPointerClick(Vec2) {
  if (interactable) Click();
}

// The order decides which tint wins: disabled over pressed, pressed over hovered, since a button
// held down is often under the pointer too.
Color Button::Tint(const Scene& scene) const {
  if (!interactable) return disabledTint;
  if (scene.pressed() == this) return pressedTint;
  if (scene.hovered() == this) return hoverTint;
  return Color{1, 1, 1, 1};
}

// Does not look at `interactable`; OnPointerClick checks that before it comes here.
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
  // The content moves before the listener is called, so `onDrag` sees the new position and can
  // correct it.
  if (moveContent && content) {
    if (horizontal) content->localPosition.x += delta.x;
    if (vertical) content->localPosition.y += delta.y;
  }
  if (onDrag) onDrag(p, delta);
}

// Each phase checks `enabled` for itself: a view switched off in the middle of a drag does not
// report the end either.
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
  // Asks for the next frame while the clip plays: at 10 frames a second in 0.1 s, at 0 as soon as
  // possible.
  if (Engine* e = loadedEngine()) {
    if (framesPerSecond > 0)
      e->RequestFrameIn(1.0 / framesPerSecond);
    else
      e->RequestFrame();
  }
  const float before = time_;
  time_ += dt * speed;
  // An event fires when its time lies after the old time and up to the new one, so neighbouring
  // steps do not fire it twice: from 0.48 to 0.53 an event at 0.50 fires, and the next step starts
  // beyond it.
  for (auto& e : events)
    if (e.time > before && e.time <= time_ && e.fn) e.fn();
  if (time_ >= duration) {
    // The duration test keeps fmod from dividing by zero. A clip that does not loop stops exactly
    // at `duration`, which is then its last sample.
    if (loop && duration > 0) {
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
  // Taken once, before the first change to the size; later fits start from it and not from their
  // own result.
  if (!haveDesign_) {
    designSize_ = o->size;
    haveDesign_ = true;
  }
  const Vec2 shown = scene->ShownSize();
  Vec2 size = designSize_;
  if (mode == Mode::Stretch) {
    size = {std::max(designSize_.x, shown.x), std::max(designSize_.y, shown.y)};
  } else if (designSize_.x > 0 && designSize_.y > 0) {
    // The larger ratio covers both directions, and the 1 keeps the object from shrinking: 720x1280
    // in a window showing 1440x1280 gives 2, so 1440x2560.
    const float k = std::max({1.0f, shown.x / designSize_.x, shown.y / designSize_.y});
    size = {designSize_.x * k, designSize_.y * k};
  }
  o->size = size;
}

namespace {

// The least of the factors that texts and targets below `o` ask for, folded into `want`.
void Want(const GameObject& o, float ppu, float leastText, float leastTarget, float& want) {
  if (!o.activeSelf() || o.destroyed()) return;
  const Vec2 s = o.WorldScale();
  bool target = false;
  for (const auto& c : o.components()) {
    if (const auto* t = dynamic_cast<const Text*>(c.get()); t && !t->text.empty() && o.size.y > 0) {
      // The painter fits a text to its box: a box lower than the font draws it smaller.
      const float points = std::min(t->fontSize, o.size.y) * std::fabs(s.y) * ppu;
      // With font size 32 in a box 24 high, scale 1 and 0.5 points per unit, the text is 12
      // points; a least size of 14 asks for 14 / 12, about 1.17. The largest such demand wins.
      if (points > 0) want = std::max(want, leastText / points);
    }
    if (const auto* h = dynamic_cast<const PointerHandler*>(c.get()); h && (h->HandlesClick() || h->HandlesDrag()))
      target = true;
  }
  if (target && o.size.x > 0 && o.size.y > 0) {
    // The shorter side counts, so that the target is large enough in both directions.
    const float points = std::min(o.size.x * std::fabs(s.x), o.size.y * std::fabs(s.y)) * ppu;
    if (points > 0) want = std::max(want, leastTarget / points);
  }
  for (const auto& ch : o.children()) Want(*ch, ppu, leastText, leastTarget, want);
}

}  // namespace

float LegibleScale(const GameObject& object, const Scene& scene, float leastText, float leastTarget) {
  float want = 1.0f;
  if (scene.pointsPerUnit > 0) Want(object, scene.pointsPerUnit, leastText, leastTarget, want);
  return want;
}

void LeastSize::Fit() {
  GameObject* o = gameObject();
  const Scene* scene = o ? o->scene() : nullptr;
  if (!scene) return;
  // Place and scale as built are noted once. Later fits work from them, so a position set by other
  // code afterwards is overwritten.
  if (!haveBuilt_) {
    built_ = o->localScale;
    builtAt_ = o->localPosition;
    haveBuilt_ = true;
  }
  const Vec2 ref = scene->referenceResolution;
  const Vec2 shown = scene->ShownSize();
  const float extra = (shown.x - ref.x) + (shown.y - ref.y);
  const GameObject* parent = o->parent();
  const Vec2 ps = parent ? parent->WorldScale() : Vec2{1, 1}, pp = parent ? parent->WorldPosition() : Vec2{};
  const Vec2 built = pp + builtAt_ * ps;  // the centre as built, in canvas units
  const Rect r = o->WorldRect();
  float k = 1.0f;
  Vec2 at = built;
  if (extra > 0.5f && r.w > 0 && r.h > 0 && ps.x != 0 && ps.y != 0) {
    // Room to grow comes with what the window shows beyond the canvas: the object's margins on
    // the canvas, each edge's own, give way to `margin` as the window gains it, so nothing jumps;
    // grown, it may move towards the middle to use the margins of both sides.
    const Vec2 size{r.w / factor_, r.h / factor_};
    // Example with `margin` 24: an object 600 wide at the centre of a 720 canvas has 60 on each
    // side. With `extra` 20 it keeps 50, with 80 it is down to 24.
    const auto edges = [&](float c, float s, float refS) {
      return std::pair{std::max(margin, refS / 2 + c - s / 2 - extra / 2), std::max(margin, refS / 2 - c - s / 2 - extra / 2)};
    };
    const auto [left, right] = edges(built.x, size.x, ref.x);
    const auto [bottom, top] = edges(built.y, size.y, ref.y);
    const float room = std::min((shown.x - left - right) / size.x, (shown.y - bottom - top) / size.y);
    // LegibleScale measures the object as already grown, so its answer is multiplied by the
    // present factor. If 1.4 is needed and room allowed 1.2, it now answers about 1.17, and the
    // product is 1.4 again.
    const float want = factor_ * LegibleScale(*o, *scene, leastText, leastTarget);
    k = std::max(1.0f, std::min(want, room));
    // Holds the grown object between the margins, moving it no further than needed: 600 wide, k
    // 1.2, 800 shown and margins of 24 leave the centre -16 to 16, so one built at 50 goes to 16.
    // If it does not fit, it is centred between the margins.
    const auto place = [k](float c, float s, float shownS, float lo, float hi) {
      const float from = -shownS / 2 + lo + k * s / 2, to = shownS / 2 - hi - k * s / 2;
      return from <= to ? std::clamp(c, from, to) : (from + to) / 2;
    };
    at = {place(built.x, size.x, shown.x, left, right), place(built.y, size.y, shown.y, bottom, top)};
  }
  const Vec2 local{(at.x - pp.x) / ps.x, (at.y - pp.y) / ps.y};
  // Differences this small are rounding; returning here keeps `onScaled` from being called every
  // frame.
  if (std::fabs(k - factor_) < 1e-4f && std::fabs(local.x - o->localPosition.x) < 1e-3f &&
      std::fabs(local.y - o->localPosition.y) < 1e-3f)
    return;
  factor_ = k;
  o->localScale = {built_.x * k, built_.y * k};
  o->localPosition = local;
  if (onScaled) onScaled();
}

void SpreadDown::Spread() {
  GameObject* o = gameObject();
  const Scene* scene = o ? o->scene() : nullptr;
  if (!scene) return;
  const Vec2 ref = scene->referenceResolution;
  // Only a window that shows more of the canvas down, and none across, is tall.
  const bool tall = scene->visibleSize.y > ref.y + 0.5f && scene->visibleSize.x <= ref.x + 0.5f;
  // A canvas 1280 high in a window showing 1600 gives 1.25, so a child built at 400 stands at 500.
  const float f = tall ? scene->visibleSize.y / ref.y : 1.0f;
  // Forgets children that have left. The stored pointer is compared but not followed, so it may
  // belong to an object that is gone.
  std::erase_if(places_, [o](const Place& p) {
    for (const auto& ch : o->children())
      if (ch.get() == p.child) return false;
    return true;
  });
  for (const auto& ch : o->children()) {
    auto it = std::find_if(places_.begin(), places_.end(), [&](const Place& p) { return p.child == ch.get(); });
    if (it == places_.end()) {
      places_.push_back({ch.get(), ch->localPosition.y, ch->localPosition.y});
      it = places_.end() - 1;
    } else if (std::fabs(ch->localPosition.y - it->set) > 1e-3f) {
      // A height other than the one set here last means that the owner moved the child; the new
      // height is read as a canvas height and spread below.
      it->built = ch->localPosition.y;
    }
    it->set = it->built * f;
    ch->localPosition.y = it->set;
  }
  factor_ = f;
}

namespace {

// The extent of what `o` and its descendants draw, in canvas units, centre and size.
void Extent(const GameObject& o, bool& any, float& x0, float& x1, float& y0, float& y1) {
  if (!o.activeSelf() || o.destroyed()) return;
  if ((o.GetComponent<Image>() || o.GetComponent<Text>()) && o.size.x > 0 && o.size.y > 0) {
    const Rect r = o.WorldRect();
    // Starts the bounds at the first drawn object; otherwise the point 0,0 would count as part of
    // the extent.
    if (!any) x0 = x1 = r.x, y0 = y1 = r.y;
    x0 = std::min(x0, r.x - r.w / 2), x1 = std::max(x1, r.x + r.w / 2);
    y0 = std::min(y0, r.y - r.h / 2), y1 = std::max(y1, r.y + r.h / 2);
    any = true;
  }
  for (const auto& ch : o.children()) Extent(*ch, any, x0, x1, y0, y1);
}

Rect GroupExtent(const std::vector<GameObject*>& group, Vec2 origin) {
  bool any = false;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (const GameObject* o : group) Extent(*o, any, x0, x1, y0, y1);
  if (!any) return {};
  // The centre is relative to `origin`. A group that draws nothing gives an all-zero rectangle,
  // which Arrange recognises by its zero width and height.
  return {(x0 + x1) / 2 - origin.x, (y0 + y1) / 2 - origin.y, x1 - x0, y1 - y0};
}

}  // namespace

void SideBySide::Arrange() {
  GameObject* o = gameObject();
  const Scene* scene = o ? o->scene() : nullptr;
  if (!scene) return;
  const Vec2 ref = scene->referenceResolution;
  const Vec2 shown = scene->ShownSize();
  if (!built_.empty() && shown == shown_ && scene->pointsPerUnit == pointsPerUnit_ && scene->treeVersion() == tree_)
    return;
  shown_ = shown;
  pointsPerUnit_ = scene->pointsPerUnit;
  // Noted once, so the groups must be complete before the first Arrange: builtOf below expects an
  // entry for each object in them.
  if (built_.empty())
    for (const auto* group : {&left, &right, &corners, &centre})
      for (GameObject* g : *group) {
        built_.push_back({g, g->localPosition, g->localScale});
        auto* beyond = g->GetComponent<BeyondCanvas>();
        if (!beyond) beyond = g->AddComponent<BeyondCanvas>();
        // Grown past the canvas, what stays in the middle shows only its own rectangle: a page
        // parked beside it stays out of sight.
        beyond->clips = group == &centre;
      }
  // Puts everything back as built before measuring, so that scales and extents do not include the
  // previous growth.
  for (const Built& b : built_) {
    b.object->localPosition = b.position;
    b.object->localScale = b.scale;
  }
  // Every path from here on ends through this. The tree version is read last, so a change made to
  // it by this pass does not set off another.
  const auto reach = [this, scene](bool on) {
    on_ = on;
    for (const Built& b : built_) b.object->GetComponent<BeyondCanvas>()->on = on;
    tree_ = scene->treeVersion();
  };
  if (shown.x <= ref.x + 0.5f) return reach(false);
  float want = 1.0f;
  for (const auto* group : {&left, &right, &corners})
    for (const GameObject* g : *group) want = std::max(want, LegibleScale(*g, *scene, leastText, leastTarget));
  if (want <= 1.0001f) return reach(false);
  const Vec2 origin = o->WorldPosition();
  const Rect l = GroupExtent(left, origin), r = GroupExtent(right, origin), c = GroupExtent(centre, origin);
  // The sides first, as large as they ask and the height allows; then what stays in the middle
  // takes the width they leave, as far as the height allows it too.
  float k = want, sideW = 0;
  for (const Rect& e : {l, r})
    if (e.w > 0 && e.h > 0) k = std::min(k, (shown.y - 2 * margin) / e.h), sideW = std::max(sideW, e.w);
  // Half the window less two margins: one at the window's edge, one between the side group and the
  // middle.
  const float half = shown.x / 2 - 2 * margin;
  float kc = 1.0f;
  if (middle > 0) {
    // With 1600 shown, margin 24, k 1.5 and sides 300 wide, `half` is 752 and the sides take 450;
    // the 302 left for a `middle` of 200 give 1.51.
    kc = (half - k * sideW) / middle;
    if (c.h > 0) kc = std::min(kc, (shown.y - 2 * margin) / c.h);
  }
  if (kc < 1.0f) {
    // The middle does not go below its built size; the sides give way. With a `middle` of 360 in
    // the same window, k falls from 1.5 to 392 / 300, about 1.31.
    kc = 1.0f;
    if (sideW > 0) k = std::min(k, (half - middle) / sideW);
  }
  if (k < 1.0f) return reach(false);
  factor_ = k;
  const auto builtOf = [this](const GameObject* g) {
    return *std::find_if(built_.begin(), built_.end(), [g](const Built& b) { return b.object == g; });
  };
  // The centre of the strip between the middle and the window's edge: there 360 + 24 + 392 / 2 =
  // 580.
  const float x = middle * kc + margin + (half - middle * kc) / 2;
  for (const auto& [group, extent, at] : {std::tuple{&left, l, -x}, std::tuple{&right, r, x}})
    for (GameObject* g : *group) {
      const Built b = builtOf(g);
      // Offsets from the group's own centre grow by the same k as the objects, which keeps the
      // arrangement.
      g->localPosition = {at + (b.position.x - extent.x) * k, (b.position.y - extent.y) * k};
      g->localScale = b.scale * k;
    }
  for (GameObject* g : corners) {
    const Built b = builtOf(g);
    // The sign of the built position picks the corner, 0 counting as positive. On a 720 canvas, x
    // -300 is 60 from the left edge; with k 1.5 and 1600 shown it becomes -800 + 90 = -710.
    const Vec2 corner{b.position.x < 0 ? -1.0f : 1.0f, b.position.y < 0 ? -1.0f : 1.0f};
    g->localPosition = {corner.x * shown.x / 2 + (b.position.x - corner.x * ref.x / 2) * k,
                        corner.y * shown.y / 2 + (b.position.y - corner.y * ref.y / 2) * k};
    g->localScale = b.scale * k;
  }
  for (GameObject* g : centre) {
    const Built b = builtOf(g);
    g->localPosition = b.position * kc;
    g->localScale = b.scale * kc;
  }
  reach(true);
}

}  // namespace engine
