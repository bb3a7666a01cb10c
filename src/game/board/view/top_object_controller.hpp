#pragma once
// The heads-up display of the play screen (score bar with three stars and the clock) and the
// gold-card entry of the display.
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "game/board/score.hpp"

namespace game::board::view {

class TopObjectController : public engine::ComponentT<TopObjectController> {
 public:
  engine::Text* ScoreText = nullptr;  ///< the elapsed time, "mm : ss"
  engine::Image* Slider = nullptr;    ///< the score bar; fill 1 = full score
  std::vector<engine::Image*> StarList;  ///< the three stars, index 0 to 2
  int MaxPoint = Tuning{}.maxPoint;   ///< full scale of the bar
  int minutes = 0, seconds = 0;       ///< the values last shown

  /// Animates the bar to the new score over 0.1 s.
  void SetPoint(int curPoint);
  /// Shows a time in seconds.
  void OnSetTime(int curTime);
  void OnValueChange(float vlue);
  /// Shows the stars the bar's fill would earn.
  void CheckStar();
  /// Sets the scale, empties the bar and shows all three stars.
  void InitUI(int totalGoldCard, int maxPoint);

  void Remap(const engine::CloneMap& map) override;

 private:
  int fillTween_ = 0;
};

class TemplateTopObjectController : public engine::ComponentT<TemplateTopObjectController> {
 public:
  engine::SpriteRef CheckBoxOn, CheckBoxOff;
  engine::Image* GoldCard = nullptr;
  engine::Image* CheckBox = nullptr;
  engine::Image* Checker = nullptr;

  void HideGoldCard(bool isHide);
  void CheckCardTop(bool isComplete);
  void Remap(const engine::CloneMap& map) override;
};

}  // namespace game::board::view
