/*
 * Shows one card from the record handed to it and passes its taps on to the play controller.
 * LockClick stores the lock state in CurrentCard, where HightLight reads it, so a repaint follows
 * the lock change.
 */
#include "game/board/view/card_template_controller.hpp"

#include "engine/engine.hpp"
#include "game/board/view/play_game_controller.hpp"

namespace game::board::view {

void CardTemplateController::Awake() {
  if (auto* button = gameObject()->GetComponent<engine::Button>()) {
    // Emptied first, so one tap reports once even if the button already holds a handler.
    button->onClick.clear();
    button->onClick.push_back([this] {
      if (MainController) MainController->OnSelectCardClick(this);
    });
  }
  if (Block) {
    if (auto* button = Block->gameObject()->GetComponent<engine::Button>()) {
      button->onClick.clear();
      button->onClick.push_back([this] {
        if (MainController) MainController->OnBlockClick();
      });
    }
  }
}

void CardTemplateController::Remap(const engine::CloneMap& map) {
  // Unmapped, these would still point at the template's images, and the copy would paint those.
  CardIndex = map.Map(CardIndex);
  Block = map.Map(Block);
}

void CardTemplateController::LockClick(bool lockClick) {
  CurrentCard.CanClick = !lockClick;
  if (!Block) return;
  // Outside highlight mode the colour stays as it is, so a recomputation leaves the random shading
  // alone.
  if (MainController && MainController->IsHightLight()) Block->color = lockClick ? kLocked : kClear;
  // A locked card's overlay takes the tap (a "no" sound); a free card lets it through.
  Block->raycastTarget = lockClick;
}

void CardTemplateController::HightLight() {
  if (!Block) return;
  if (!CurrentCard.CanClick) {
    Block->color = kLocked;
  } else if (MainController && MainController->IsHightLight()) {
    Block->color = kClear;
  } else {
    Block->color = cosmeticRandom().Range(3) == 0 ? kClear : kShaded;
  }
}

void CardTemplateController::SetCatchesTaps(bool on) {
  if (auto* body = gameObject()->GetComponent<engine::Image>()) body->raycastTarget = on;
  // Switching back on leaves the overlay to the next LockClick, which AppearCard reaches through
  // its recomputation.
  if (!on && Block) Block->raycastTarget = false;
}

void CardTemplateController::ResetImageCardIndex() {
  if (!CardIndex || !MainController) return;
  const auto& faces = MainController->MainSpriteCard;
  const int k = CurrentCard.CardIndex;
  // A picture outside the list keeps the sprite already shown.
  if (k >= 0 && k < static_cast<int>(faces.size())) CardIndex->sprite = faces[static_cast<std::size_t>(k)];
}

void CardTemplateController::Show(const CardBase& record) {
  CurrentCard = record;
  ResetImageCardIndex();
}

}  // namespace game::board::view
