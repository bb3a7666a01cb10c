#pragma once
// The view of one card: it shows the record the table gives it (face, lock state), its overlay
// tints locked cards and catches taps while the card is locked. It decides nothing itself.
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "game/board/card.hpp"

namespace game::board::view {

class PlayGameController;

class CardTemplateController : public engine::ComponentT<CardTemplateController> {
 public:
  PlayGameController* MainController = nullptr;  ///< kept by every copy of the template
  CardBase CurrentCard;                          ///< the record shown, as the table last gave it
  engine::Image* CardIndex = nullptr;            ///< draws the face
  engine::Image* Block = nullptr;                ///< overlay over the face

  /// Overlay colours.
  static constexpr engine::Color kLocked{0.7f, 0.6f, 0.5f, 1.0f};
  static constexpr engine::Color kClear{1.0f, 1.0f, 1.0f, 0.0f};
  static constexpr engine::Color kShaded{0.0f, 0.0f, 0.0f, 100.0f / 255.0f};

  /// Locks or frees the card: CanClick, the overlay's tap catching, and in highlight mode its
  /// colour.
  void LockClick(bool lockClick);
  /// Repaints the overlay from the card's state (free cards without highlight mode are shaded
  /// at random, two in three, from the looks' random stream: no deal depends on it).
  void HightLight();
  /// Whether the card's body takes taps (a taken card lets them through; the overlay follows
  /// the lock state on its own).
  void SetCatchesTaps(bool on);
  /// Shows the face of the card's current picture.
  void ResetImageCardIndex();
  /// Shows a record the table gives: its face, and its lock state on the next LockClick.
  void Show(const CardBase& record);

  /// A copy binds its own tap handlers (copies do not keep the template's listeners).
  void Awake() override;
  void Remap(const engine::CloneMap& map) override;
};

}  // namespace game::board::view
