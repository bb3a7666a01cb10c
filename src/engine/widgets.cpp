/*
 * Builds common UI pieces under a parent object, the larger ones composed from the smaller:
 * AddNode makes and places the object, AddImage and AddText put a component on it, and labels,
 * buttons and dialogs are assembled from those. No state is kept here between calls; what a caller
 * needs later is in the returned pointer or struct. The parent is dereferenced at once, so it must
 * not be null. Art, icons and captions are laid out from the size the caller asked for, even where
 * a button's touch area ends up larger.
 */
#include "engine/widgets.hpp"

#include <algorithm>
#include <utility>

namespace engine::widgets {

GameObject* AddNode(GameObject* parent, std::string name, Vec2 pos, Vec2 size) {
  GameObject* o = parent->AddChild(std::move(name));
  o->localPosition = pos;
  o->size = size;
  return o;
}

Image* AddImage(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view sprite, Color color,
                bool catchesTaps) {
  auto* img = AddNode(parent, std::move(name), pos, size)->AddComponent<Image>();
  if (!sprite.empty()) img->sprite = MakeSprite(std::string(sprite));
  img->color = color;
  img->raycastTarget = catchesTaps;
  return img;
}

Text* AddText(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string text, TextStyle style) {
  auto* t = AddNode(parent, std::move(name), pos, size)->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = style.size;
  t->color = style.color;
  t->bold = style.bold;
  t->align = style.align;
  return t;
}

Text* AddLabel(GameObject* parent, std::string name, Vec2 pos, Vec2 size, const Caption& caption, TextStyle style) {
  Text* t = AddText(parent, std::move(name), pos, size, caption.english, style);
  // A caption without a key gets no TextKey, so its text stays as given and key lookups pass it
  // by.
  if (!caption.key.empty()) t->gameObject()->AddComponent<TextKey>()->key = caption.key;
  return t;
}

void GrowTouchArea(GameObject* o, float least) {
  if (o->size.x >= least && o->size.y >= least) return;
  // The drawn size has to be saved before the size below is overwritten. A 52 x 100 picture with a
  // least size of 88 keeps drawing at 52 x 100 while its object becomes 88 x 100. A drawSize.x
  // above zero counts as already set, so a second call does not replace the first drawn size.
  if (auto* img = o->GetComponent<Image>(); img && img->drawSize.x <= 0) img->drawSize = o->size;
  o->size = {std::max(o->size.x, least), std::max(o->size.y, least)};
}

Button* AddButton(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view sprite,
                  std::function<void()> onClick) {
  GameObject* o = AddImage(parent, std::move(name), pos, size, sprite, kWhite, true)->gameObject();
  // Runs after AddImage because it looks up the Image on the object to keep its drawn size.
  GrowTouchArea(o);
  auto* b = o->AddComponent<Button>();
  // An empty function is left out of the list, since calling an empty std::function throws.
  if (onClick) b->onClick.push_back(std::move(onClick));
  return b;
}

// At size 120 the icon is 62.4 units a side and the caption's centre lies 80 below the button's
// (60 for the half height, 20 more). Only the English text decides whether a caption is made; a
// key alone makes none.
IconButton AddRoundButton(GameObject* parent, std::string name, Vec2 pos, float size, std::string_view colour,
                          std::string_view icon, std::function<void()> onClick, const Caption& caption) {
  IconButton out;
  out.button = AddButton(parent, std::move(name), pos, {size, size}, "art/btn_round_" + std::string(colour) + ".svg",
                         std::move(onClick));
  out.obj = out.button->gameObject();
  // The icon sits where the art's face is: 4 of 120 units above the centre.
  out.icon = AddImage(out.obj, "Icon", {0, size * 4.0f / 120.0f}, {size * 0.52f, size * 0.52f}, icon);
  if (!caption.english.empty())
    AddLabel(out.obj, "Caption", {0, -size * 0.5f - 20}, {180, 34}, caption, {.size = 24});
  return out;
}

// The label scales with the pill: at 320 x 120 its box is 272 x 66, raised by 6, with a font size
// of 45.6.
Button* AddPillButton(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string_view colour,
                      const Caption& caption, std::function<void()> onClick) {
  Button* b = AddButton(parent, std::move(name), pos, size, "art/btn_pill_" + std::string(colour) + ".svg",
                        std::move(onClick));
  // The label's centre lies 6 of 120 units above the pill's centre (the shadow takes the bottom).
  AddLabel(b->gameObject(), "Caption", {0, size.y * 6.0f / 120.0f}, {size.x * 0.85f, size.y * 0.55f}, caption,
           {.size = size.y * 0.38f});
  return b;
}

PanelGroup* AddScreen(GameObject* parent, std::string name, Vec2 size) {
  return AddNode(parent, std::move(name), {0, 0}, size)->AddComponent<PanelGroup>();
}

Dialog AddDialog(GameObject* parent, std::string name, std::string_view panelSprite, Vec2 panelSize,
                 const Caption& title) {
  Dialog d;
  // A parent that is not in a scene has no reference resolution to ask for, so a 720 x 1280 canvas
  // is assumed.
  const Vec2 canvas = parent->scene() ? parent->scene()->referenceResolution : Vec2{720, 1280};
  d.root = AddImage(parent, std::move(name), {0, 0}, canvas, "", {0.05f, 0.03f, 0.02f, 0.62f}, true)->gameObject();
  // The shade covers the whole window, whatever its shape; the panel stays centred on the canvas.
  d.root->AddComponent<WindowFill>()->mode = WindowFill::Mode::Stretch;
  d.panel = AddImage(d.root, "Panel", {0, 30}, panelSize, panelSprite, kWhite, true)->gameObject();
  // In a small window the paper grows where the window has room, so its texts stay legible.
  d.panel->AddComponent<LeastSize>();
  // The title band's centre lies 62 units below the top of the art (800 tall, or 440 for the
  // small panel); the panel is drawn at its own proportions.
  const float artHeight = panelSprite.find("small") != std::string_view::npos ? 440.0f : 800.0f;
  // Measured from the panel's centre, with the 62 units scaled to the panel's height: a tall panel
  // of 600 gives 300 - 46.5 = 253.5.
  const float bandY = panelSize.y / 2 - 62.0f * panelSize.y / artHeight;
  d.title = AddLabel(d.panel, "Title", {0, bandY}, {panelSize.x * 0.8f, 70}, title, {.size = 44});
  d.root->SetActive(false);
  return d;
}

// Starts in the on state. Nothing here swaps the pictures on a tap; the caller switches `on` and
// `off` itself.
TwoStateButton AddTwoStateButton(GameObject* parent, std::string name, Vec2 pos, float size, std::string_view colour,
                                 std::string_view onIcon, std::string_view offIcon, std::function<void()> onClick) {
  TwoStateButton out;
  out.button = AddButton(parent, std::move(name), pos, {size, size}, "art/btn_round_" + std::string(colour) + ".svg",
                         std::move(onClick));
  out.obj = out.button->gameObject();
  const Vec2 at{0, size * 4.0f / 120.0f}, iconSize{size * 0.52f, size * 0.52f};
  out.on = AddImage(out.obj, "On", at, iconSize, onIcon)->gameObject();
  out.off = AddImage(out.obj, "Off", at, iconSize, offIcon)->gameObject();
  out.off->SetActive(false);
  return out;
}

}  // namespace engine::widgets
