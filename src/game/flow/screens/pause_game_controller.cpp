/*
 * Handles the buttons of the pause dialog. Resume closes it and hands control back to the play
 * screen, while back and retry also forget the stored table, hide the play screen and start the
 * loading overlay. The tip switch is toggled in SceneManager and then read back from there.
 */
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
  PlaySound(*this, SoundIngame::Click);
  SceneManager* sm = SceneManager::instance(*this);
  if (sm && sm->PlayGameController) sm->PlayGameController->UnPause();
}

void PauseGameController::OnBackClick() {
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  SceneManager* sm = SceneManager::instance(*this);
  if (!sm) return;
  sm->LeaveTable();
  if (sm->PlayGameController) sm->PlayGameController->HidePlayGame();
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::Level);
}

void PauseGameController::OnRetryClick() {
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  SceneManager* sm = SceneManager::instance(*this);
  if (!sm) return;
  sm->LeaveTable();
  if (sm->PlayGameController) {
    sm->PlayGameController->HidePlayGame();
    // Comes before ShowLoading, because the table's set-up stops running tweens and would stop the
    // overlay's fill.
    sm->PlayGameController->InitTable();
  }
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::PlayGame);
}

void PauseGameController::OnClickTipChecker() {
  PlaySound(*this, SoundIngame::Click);
  // Stored first, since ShowTipSwitch takes the box's state from the store.
  if (SceneManager* sm = SceneManager::instance(*this)) sm->SetTip();
  ShowTipSwitch();
}

void PauseGameController::ShowTipSwitch() {
  SceneManager* sm = SceneManager::instance(*this);
  const bool on = sm && sm->TipOpensAtLevelStart();
  if (Checker) Checker->color.a = on ? 1.0f : 0.0f;
  if (CheckBox && BoxOn && BoxOff) CheckBox->sprite = on ? BoxOn : BoxOff;
}

}  // namespace game::flow::screens
