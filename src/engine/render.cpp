#include "engine/render.hpp"

#include <cstring>
#include <functional>

#include "engine/engine.hpp"
#include "engine/focus.hpp"
#include "engine/scene.hpp"

namespace engine {
namespace {

Color Times(Color c, const Color& m) { return {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a}; }

// `tint` carries the group opacity (alpha) and the tints of the buttons above (colour).
void Walk(const Scene& scene, const GameObject* o, Color tint, std::vector<DrawItem>& out) {
  if (!o->activeSelf() || o->destroyed()) return;
  if (auto* g = o->GetComponent<PanelGroup>()) tint.a *= g->alpha;
  if (tint.a <= 0.0f) return;
  if (auto* b = o->GetComponent<Button>()) tint = Times(tint, b->Tint(scene));
  const Rect r = o->WorldRect();
  if (r.w > 0 && r.h > 0) {
    if (auto* img = o->GetComponent<Image>()) {
      const Color c = Times(img->color, tint);
      if (c.a > 0 && img->fillAmount > 0) out.push_back({DrawItem::Kind::Image, r, c, img->sprite, img->fillAmount, nullptr});
    }
    if (auto* txt = o->GetComponent<Text>()) {
      const Color c = Times(txt->color, tint);
      if (c.a > 0 && !txt->text.empty()) out.push_back({DrawItem::Kind::Text, r, c, nullptr, 1.0f, txt});
    }
  }
  for (auto& ch : o->children()) Walk(scene, ch.get(), tint, out);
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
  auto bar = [&](Rect b) { out.push_back({DrawItem::Kind::Image, b, c, nullptr, 1.0f, nullptr}); };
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
  Walk(scene, scene.root(), Color{1, 1, 1, 1}, out);
  if (const Engine* e = scene.engine())
    if (const Button* b = e->focus().Shown(scene)) AddFocusRing(b->gameObject()->WorldRect(), FocusRingStyle{}, out);
  return out;
}

std::uint64_t ItemHash(const DrawItem& d) {
  std::uint64_t h = static_cast<std::uint64_t>(d.kind);
  for (float f : {d.rect.x, d.rect.y, d.rect.w, d.rect.h, d.color.r, d.color.g, d.color.b, d.color.a, d.fill})
    Mix(h, Bits(f));
  Mix(h, reinterpret_cast<std::uintptr_t>(d.sprite.get()));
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
