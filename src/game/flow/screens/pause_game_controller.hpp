#pragma once
// The pause dialog over the play screen: resume, back to the level select, retry, and the
// switch that decides whether the tip page opens at level start.
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game::flow::screens {

class PauseGameController : public engine::ComponentT<PauseGameController> {
 public:
  std::vector<engine::SpriteRef> Number;  ///< digit sprites (scene)
  engine::Image* CheckBox = nullptr;      ///< the tip switch's box (scene)
  engine::Image* Checker = nullptr;       ///< its tick: shown while tips open at level start (scene)
  engine::SpriteRef BoxOn, BoxOff;        ///< the box's pictures (scene)

  void OnResumeClick();
  void OnBackClick();
  void OnRetryClick();
  void OnClickTipChecker();

  /// Shows the stored tip switch in the check box.
  void ShowTipSwitch();

  void OnEnable() override { ShowTipSwitch(); }
  void Remap(const engine::CloneMap& map) override {
    CheckBox = map.Map(CheckBox);
    Checker = map.Map(Checker);
  }
};

}  // namespace game::flow::screens
