#include "engine/render.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "engine/engine.hpp"
#include "engine/focus.hpp"
#include "engine/scene.hpp"

namespace engine {
namespace {

Color Times(Color c, const Color& m) { return {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a}; }

// What a kind of component means to the drawing, found once per kind: the walk runs every frame
// over every object, and a cast per component and question costs more than the rest of it.
struct Roles {
  bool group = false, button = false, image = false, text = false;
};
const Roles& RolesOf(const Component& c) {
  // Keyed by the type's record itself: hashing its name would cost a string hash per component.
  // A kind with two records (one per library) is merely found twice. Facts about types, the same
  // for every run; one table per thread keeps the walk free of locks.
  thread_local std::unordered_map<const std::type_info*, Roles> known;
  const std::type_info* kind = &typeid(c);
  if (auto it = known.find(kind); it != known.end()) return it->second;
  Roles r;
  r.group = dynamic_cast<const PanelGroup*>(&c) != nullptr;
  r.button = dynamic_cast<const Button*>(&c) != nullptr;
  r.image = dynamic_cast<const Image*>(&c) != nullptr;
  r.text = dynamic_cast<const Text*>(&c) != nullptr;
  return known.emplace(kind, r).first->second;
}

// `tint` carries the group opacity (alpha) and the tints of the buttons above (colour).
// The overlap of two rectangles (centre and size); empty when they do not meet.
Rect Overlap(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x - a.w / 2, b.x - b.w / 2), x1 = std::min(a.x + a.w / 2, b.x + b.w / 2);
  const float y0 = std::max(a.y - a.h / 2, b.y - b.h / 2), y1 = std::min(a.y + a.h / 2, b.y + b.h / 2);
  if (x1 <= x0 || y1 <= y0) return {a.x, a.y, 0, 0};
  return {(x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0};
}

struct Clip {
  bool on = false;
  Rect rect;
};

void Walk(const Scene& scene, const GameObject* o, Color tint, Clip clip, std::vector<DrawItem>& out) {
  if (!o->activeSelf() || o->destroyed()) return;
  // The first of each, as GetComponent would find them.
  const PanelGroup* group = nullptr;
  const Button* button = nullptr;
  const Image* image = nullptr;
  const Text* text = nullptr;
  bool clips = false, reaches = false;
  for (const auto& c : o->components()) {
    clips = clips || c->ClipsChildren();
    reaches = reaches || c->ReachesWindow();
    const Roles& r = RolesOf(*c);
    if (r.group && !group) group = dynamic_cast<const PanelGroup*>(c.get());
    if (r.button && !button) button = dynamic_cast<const Button*>(c.get());
    if (r.image && !image) image = dynamic_cast<const Image*>(c.get());
    if (r.text && !text) text = dynamic_cast<const Text*>(c.get());
  }
  if (group) tint.a *= group->alpha;
  if (tint.a <= 0.0f) return;
  if (button) tint = Times(tint, button->Tint(scene));
  const Rect r = o->WorldRect();
  if (reaches) clip = {};  // over the whole window
  if (clips) {
    clip.rect = clip.on ? Overlap(clip.rect, r) : r;
    clip.on = true;
    if (clip.rect.w <= 0 || clip.rect.h <= 0) return;
  }
  if (r.w > 0 && r.h > 0) {
    if (auto* img = image) {
      const Color c = Times(img->color, tint);
      Rect pic = r;
      if (img->drawSize.x > 0 && img->drawSize.y > 0 && o->size.x > 0 && o->size.y > 0)
        pic = {r.x, r.y, r.w * img->drawSize.x / o->size.x, r.h * img->drawSize.y / o->size.y};
      if (c.a > 0 && img->fillAmount > 0)
        out.push_back({DrawItem::Kind::Image, pic, c, img->sprite, img->fillAmount, nullptr, 1.0f, clip.on, clip.rect});
    }
    if (auto* txt = text) {
      const Color c = Times(txt->color, tint);
      const float scale = o->size.y > 0 ? r.h / o->size.y : 1.0f;
      if (c.a > 0 && !txt->text.empty())
        out.push_back({DrawItem::Kind::Text, r, c, nullptr, 1.0f, txt, scale, clip.on, clip.rect});
    }
  }
  for (auto& ch : o->children()) Walk(scene, ch.get(), tint, clip, out);
}

inline void Mix(std::uint64_t& h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}
inline std::uint64_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Four bars around `r`, `gap` away from its edges and `width` thick.
void AddFrame(const Rect& r, float gap, float width, const Color& c, std::vector<DrawItem>& out) {
  const float w = r.w + 2 * gap, h = r.h + 2 * gap;
  const float x0 = r.x - w / 2 - width / 2, x1 = r.x + w / 2 + width / 2;
  const float y0 = r.y - h / 2 - width / 2, y1 = r.y + h / 2 + width / 2;
  auto bar = [&](Rect b) { out.push_back({DrawItem::Kind::Image, b, c, nullptr, 1.0f, nullptr, 1.0f, false, {}}); };
  bar({r.x, y1, w + 2 * width, width});
  bar({r.x, y0, w + 2 * width, width});
  bar({x0, r.y, width, h});
  bar({x1, r.y, width, h});
}

void AddFocusRing(const Rect& r, const FocusRingStyle& s, std::vector<DrawItem>& out) {
  AddFrame(r, s.gap - s.edgeWidth, s.bandWidth + 2 * s.edgeWidth, s.edge, out);
  AddFrame(r, s.gap, s.bandWidth, s.band, out);
}

}  // namespace

std::vector<DrawItem> BuildDrawList(const Scene& scene) {
  std::vector<DrawItem> out;
  // A window that shows more than the canvas shows only what reaches the window beyond it: a
  // page of a list parked beside the canvas stays out of sight.
  Clip canvas;
  if (scene.ShowsBeyondCanvas()) canvas = {true, Rect{0, 0, scene.referenceResolution.x, scene.referenceResolution.y}};
  Walk(scene, scene.root(), Color{1, 1, 1, 1}, canvas, out);
  if (const Engine* e = scene.engine())
    if (const Button* b = e->focus().Shown(scene)) AddFocusRing(b->gameObject()->WorldRect(), FocusRingStyle{}, out);
  return out;
}

std::uint64_t ItemHash(const DrawItem& d) {
  std::uint64_t h = static_cast<std::uint64_t>(d.kind);
  for (float f : {d.rect.x, d.rect.y, d.rect.w, d.rect.h, d.color.r, d.color.g, d.color.b, d.color.a, d.fill})
    Mix(h, Bits(f));
  Mix(h, reinterpret_cast<std::uintptr_t>(d.sprite.get()));
  Mix(h, Bits(d.scale));
  if (d.clipped)
    for (float f : {d.clip.x, d.clip.y, d.clip.w, d.clip.h}) Mix(h, Bits(f));
  if (d.text) {
    Mix(h, std::hash<std::string>{}(d.text->text));
    Mix(h, std::hash<std::string>{}(d.text->font));
    Mix(h, Bits(d.text->fontSize));
    Mix(h, static_cast<std::uint64_t>(d.text->align) | (d.text->bold ? 8u : 0u));
  }
  return h;
}

std::uint64_t Fingerprint(const std::vector<DrawItem>& items) {
  std::uint64_t h = items.size();
  for (const DrawItem& d : items) Mix(h, ItemHash(d));
  return h;
}

}  // namespace engine
