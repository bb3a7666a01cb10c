/*
 * Runs the timed change from one screen to another. ShowLoading shows the overlay and starts a
 * tween that fills the bar; when it ends, HideLoading shows the target and then hides the overlay.
 * Cancel drops the fills under way instead. The map underWay_ keeps each fill's tween and
 * navigation transition until its end or a Cancel.
 */
#include "game/flow/screens/loading_controller.hpp"

#include "engine/engine.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "game/flow/screens/screen.hpp"

namespace game::flow::screens {

void LoadingController::Awake() { Loading = gameObject()->GetComponent<engine::PanelGroup>(); }

void LoadingController::ShowLoading(SwitchScene switchTo) {
  if (SceneManager* sm = SceneManager::instance(*this)) sm->lastBanner = true;
  ShowScreen(Loading);
  // The overlay lies above the three screens, under the dialogs of the whole canvas.
  OnValueChange(0);
  // The number lets the completion remove its own entry, even if a newer fill was added since.
  const int serial = ++serial_;
  auto transition = std::make_shared<engine::Navigation::Transition>(gameObject()->scene()->navigation().BeginTransition());
  const int tween = tweens().Value(
      0, 1, Duration(switchTo), [this](float v) { OnValueChange(v); },
      [this, switchTo, serial] {
        HideLoading(switchTo);
        // Ended once the target shows: between screens there is always one or the other.
        underWay_.erase(serial);
      },
      gameObject()->LifeToken());
  underWay_.emplace(serial, Fill{tween, std::move(transition)});
}

void LoadingController::HideLoading(SwitchScene switchTo) {
  if (SceneManager* sm = SceneManager::instance(*this)) {
    switch (switchTo) {
      case SwitchScene::Home:
        if (sm->HomeController) sm->HomeController->ShowHome();
        break;
      case SwitchScene::Level:
        if (sm->LevelController) sm->LevelController->ShowLevel();
        break;
      default:
        if (sm->PlayGameController) sm->PlayGameController->ShowPlayGame();
        break;
    }
  }
  HideScreen(Loading);
}

// Relies on a cancelled tween not running its completion, which would show a screen and erase from
// the map being walked. Clearing the map lets go of the transitions.
void LoadingController::Cancel() {
  for (const auto& [serial, fill] : underWay_) tweens().Cancel(fill.tween);
  underWay_.clear();
  HideScreen(Loading);
}

void LoadingController::OnValueChange(float _value) {
  if (SliderBar) SliderBar->fillAmount = _value;
}

}  // namespace game::flow::screens
