/*
 * Gives the play screen's buttons their keys, finding each button by its object name, and takes
 * two tap catchers out of the focus order. A name that is not found is passed over silently, so
 * renaming a button's object drops its keys.
 */
#include "scenes/play_keys.hpp"

#include <initializer_list>
#include <string_view>

#include "engine/ui.hpp"

namespace scenes {
namespace {

engine::KeyPress Letter(char c, bool ctrl = false) {
  engine::KeyPress k;
  k.key = engine::Key::Letter;
  k.letter = c;
  k.ctrl = ctrl;
  return k;
}

engine::Button* ButtonOf(engine::GameObject* root, std::string_view name) {
  engine::GameObject* o = root ? root->FindDeep(name) : nullptr;
  return o ? o->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void BindPlayKeys(engine::GameObject* screen, engine::GameObject* cardTemplate) {
  struct Binding {
    std::string_view button;
    std::initializer_list<engine::KeyPress> keys;
  };
  const Binding bindings[] = {
      {"Undo", {Letter('u'), Letter('z', true)}},
      {"Hint", {Letter('h')}},
      {"Shuffle", {Letter('s')}},
      {"HightLightButton", {Letter('l')}},
      {"PauseButton", {Letter('p')}},
  };
  for (const Binding& b : bindings)
    if (engine::Button* button = ButtonOf(screen, b.button)) button->keys = b.keys;
  if (engine::Button* bg = ButtonOf(screen, "BgPlay")) bg->focusable = false;
  // Set on the template, so this must run before cards are copied from it.
  if (engine::Button* block = ButtonOf(cardTemplate, "Block")) block->focusable = false;
}

}  // namespace scenes
