/*
 * Fills a scene with a background, a picture card, a title and a button, all under the scene's
 * root, then wires the button's click to switch its own tint and label. No separate state is kept:
 * the click handler reads the current colour to tell which look is showing.
 */
#include "demo_scene.hpp"

#include "engine/ui.hpp"

namespace app {

void BuildDemoScene(engine::Scene& scene) {
  using namespace engine;
  GameObject* bg = scene.root()->AddChild("Background");
  bg->size = {720, 1280};
  bg->AddComponent<Image>()->color = {0.98f, 0.93f, 0.82f, 1};

  GameObject* card = scene.root()->AddChild("Card");
  card->size = {160, 210};
  card->localPosition = {0, 220};
  auto* cardImg = card->AddComponent<Image>();
  cardImg->sprite = MakeSprite("art/card_face.svg");
  cardImg->raycastTarget = false;
  GameObject* face = card->AddChild("Face");
  face->size = {110, 110};
  face->AddComponent<Image>()->sprite = MakeSprite("emoji:\xF0\x9F\x8D\x8E");  // red apple

  GameObject* title = scene.root()->AddChild("Title");
  title->size = {640, 90};
  title->localPosition = {0, 480};
  auto* t = title->AddComponent<Text>();
  t->text = "Tile Match";
  t->fontSize = 64;
  t->bold = true;
  t->color = {0.45f, 0.25f, 0.1f, 1};

  GameObject* button = scene.root()->AddChild("TintButton");
  button->size = {360, 110};
  button->localPosition = {0, -200};
  auto* img = button->AddComponent<Image>();
  img->color = {0.85f, 0.45f, 0.2f, 1};
  GameObject* label = button->AddChild("Label");
  label->size = {360, 110};
  auto* lt = label->AddComponent<Text>();
  lt->text = "Tap me";
  lt->fontSize = 44;
  lt->color = {1, 1, 1, 1};
  auto* btn = button->AddComponent<Button>();
  btn->onClick.push_back([img, lt] {
    // The green channel tells the two tints apart: 0.45 is below 0.5, so the first tap sets 0.6
    // and "Tapped!"; 0.6 is not, so the next tap goes back.
    const bool warm = img->color.g < 0.5f;
    img->color = warm ? Color{0.25f, 0.6f, 0.35f, 1} : Color{0.85f, 0.45f, 0.2f, 1};
    lt->text = warm ? "Tapped!" : "Tap me";
  });
}

}  // namespace app
