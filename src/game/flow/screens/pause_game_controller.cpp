#include "game/flow/screens/pause_game_controller.hpp"

#include "audio/sound_manager.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"

namespace game::flow::screens {

using audio::PlaySound;
using audio::SoundIngame;

void PauseGameController::OnResumeClick() {
  gameObject()->SetActive(false);
  PlaySound(SoundIngame::Click);
  if (SceneManager::instance && SceneManager::instance->PlayGameController)
    SceneManager::instance->PlayGameController->UnPause();
}

void PauseGameController::OnBackClick() {
  PlaySound(SoundIngame::Click);
  gameObject()->SetActive(false);
  SceneManager* sm = SceneManager::instance;
  if (!sm) return;
  sm->LeaveTable();
  if (sm->PlayGameController) sm->PlayGameController->HidePlayGame();
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::Level);
}

void PauseGameController::OnRetryClick() {
  PlaySound(SoundIngame::Click);
  gameObject()->SetActive(false);
  SceneManager* sm = SceneManager::instance;
  if (!sm) return;
  sm->LeaveTable();
  if (sm->PlayGameController) {
    sm->PlayGameController->HidePlayGame();
    sm->PlayGameController->InitTable();
  }
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::PlayGame);
}

void PauseGameController::OnClickTipChecker() {
  PlaySound(SoundIngame::Click);
  if (SceneManager::instance) SceneManager::instance->SetTip();
  ShowTipSwitch();
}

void PauseGameController::ShowTipSwitch() {
  const bool on = SceneManager::instance && SceneManager::instance->TipOpensAtLevelStart();
  if (Checker) Checker->color.a = on ? 1.0f : 0.0f;
  if (CheckBox && BoxOn && BoxOff) CheckBox->sprite = on ? BoxOn : BoxOff;
}

}  // namespace game::flow::screens
