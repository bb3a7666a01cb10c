#include "game/board/view/top_object_controller.hpp"

#include <cmath>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "game/board/score.hpp"

namespace game::board::view {

namespace {
constexpr engine::Color kStarOn{1, 1, 1, 1};
constexpr engine::Color kStarOff{1, 1, 1, 0};
constexpr float kBarSeconds = 0.1f;
/// A bar change shorter than this (canvas units, about half a pixel in a full-height window) is set at once.
constexpr float kStillUnits = 0.75f;
}  // namespace

void TopObjectController::Remap(const engine::CloneMap& map) {
  ScoreText = map.Map(ScoreText);
  Slider = map.Map(Slider);
  for (auto*& s : StarList) s = map.Map(s);
}

void TopObjectController::SetPoint(int curPoint) {
  if (!Slider) return;
  const float to = MaxPoint != 0 ? static_cast<float>(curPoint) / static_cast<float>(MaxPoint) : 0.0f;
  // A newer score replaces a bar animation still running.
  tweens().Cancel(fillTween_);
  fillTween_ = 0;
  // The one-point drain of every second moves the bar by less than a pixel: animating it would
  // only wake the screen six frames a second to draw the same picture.
  const float width = Slider->gameObject()->WorldRect().w;
  if (std::fabs(to - Slider->fillAmount) * width < kStillUnits) {
    OnValueChange(to);
    return;
  }
  fillTween_ = tweens().Value(
      Slider->fillAmount, to, kBarSeconds, [this](float v) { OnValueChange(v); }, [this] { CheckStar(); },
      gameObject()->LifeToken());
}

void TopObjectController::OnValueChange(float vlue) {
  if (Slider) Slider->SetFill(vlue);
  CheckStar();
}

void TopObjectController::CheckStar() {
  if (!Slider) return;
  // The bar's stars follow the stars a table earns: a full part of the bar each.
  constexpr Tuning kScale;
  const int n = static_cast<int>(std::floor(Slider->fillAmount * static_cast<float>(kScale.starParts)));
  if (n < 0) return;
  for (int i = kScale.maxStars - 1; i >= 0; --i) {
    if (i < static_cast<int>(StarList.size()) && StarList[static_cast<std::size_t>(i)])
      StarList[static_cast<std::size_t>(i)]->color = i < n ? kStarOn : kStarOff;
  }
}

void TopObjectController::OnSetTime(int curTime) {
  const ClockShown shown = ClockOf(curTime);
  minutes = shown.minutes;
  seconds = shown.seconds;
  if (ScoreText) ScoreText->text = ClockText(curTime);
}

void TopObjectController::InitUI(int, int maxPoint) {
  MaxPoint = maxPoint;
  if (Slider) Slider->SetFill(0);
  for (engine::Image* s : StarList)
    if (s) s->color = kStarOn;
}

void TemplateTopObjectController::Remap(const engine::CloneMap& map) {
  GoldCard = map.Map(GoldCard);
  CheckBox = map.Map(CheckBox);
  Checker = map.Map(Checker);
}

void TemplateTopObjectController::HideGoldCard(bool isHide) {
  if (GoldCard) GoldCard->color = {1, 1, 1, isHide ? 0.0f : 1.0f};
}

void TemplateTopObjectController::CheckCardTop(bool isComplete) {
  if (CheckBox) CheckBox->sprite = isComplete ? CheckBoxOn : CheckBoxOff;
  if (Checker) Checker->color = {1, 1, 1, isComplete ? 1.0f : 0.0f};
}

}  // namespace game::board::view
