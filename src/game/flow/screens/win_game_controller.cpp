#include "game/flow/screens/win_game_controller.hpp"

#include <algorithm>

#include "AdMobWrapper/admob_interstitial.hpp"
#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "game/board/score.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "game/flow/screens/screen.hpp"

namespace game::flow::screens {

using board::ClockOf;
using board::ClockShown;
using board::ClockText;

using audio::PlaySound;
using audio::SoundIngame;

void WinGameController::Remap(const engine::CloneMap& map) {
  loading = map.Map(loading);
  ScoreText = map.Map(ScoreText);
  Time = map.Map(Time);
  for (auto*& s : ListStar) s = map.Map(s);
}

void WinGameController::OnEnable() {
  leaving_ = false;
  // Ten counted level starts and wins on, the rate question opens over the win.
  SceneManager* sm = SceneManager::instance(*this);
  if (sm && sm->PlayGameController && sm->PlayGameController->Rate && RateGameController::IsDue(prefs()))
    sm->PlayGameController->Rate->SetActive(true);
}

void WinGameController::InitStar(int star, int score, int curTime) {
  if (ScoreText) ScoreText->text = game::board::ScoreText(score);
  const ClockShown shown = ClockOf(curTime);
  minutes = shown.minutes;
  seconds = shown.seconds;
  if (Time) Time->text = ClockText(curTime);
  Star = star;
  for (int k = 0; k < static_cast<int>(ListStar.size()); ++k)
    if (ListStar[static_cast<std::size_t>(k)]) ListStar[static_cast<std::size_t>(k)]->gameObject()->SetActive(k < star);
}

// A second tap while the dialog waits to leave would leave twice: "next" would then skip a
// level nobody has won. The first tap decides.
void WinGameController::OnNextLevel() {
  if (leaving_) return;
  leaving_ = true;
  tweens().Start(OnNextKlick(), gameObject()->LifeToken());
}

void WinGameController::OnRetryClick() {
  if (leaving_) return;
  leaving_ = true;
  tweens().Start(OnRetKlick(), gameObject()->LifeToken());
}

void WinGameController::OnBackClick() {
  if (leaving_) return;
  SceneManager* sm = SceneManager::instance(*this);
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  if (!sm) return;
  if (sm->PlayGameController) sm->PlayGameController->HidePlayGame();
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::Level);
}

engine::Routine WinGameController::OnNextKlick() {
  // Leaving: a transition from here until the overlay takes over.
  const engine::Navigation::Transition leaving = gameObject()->scene()->navigation().BeginTransition();
  AdMobWrapper::AdMobInterstitial::ShowById(0);
  co_await engine::WaitSeconds{kLeaveWait};
  SetShown(loading, false);
  SceneManager* sm = SceneManager::instance(*this);
  if (!sm || !sm->CurrentMapData) co_return;
  board::view::PlayGameController* play = sm->PlayGameController;
  const int won = sm->CurrentMapData->Level;
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  if (play) play->HidePlayGame();
  if (won < static_cast<int>(sm->AllMapData.size())) {
    sm->CurrentMapData = &sm->AllMapData[static_cast<std::size_t>(won)];
    sm->LastLevel = sm->CurrentMapData->Level;
    if (play) play->InitTable();
    if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::PlayGame);
  } else {
    // After the last level its table is built again, hidden, and the level select opens: with
    // no tip page left open on the hidden table.
    if (play) {
      play->InitTable();
      SetShown(play->Tip, false);
    }
    if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::Level);
  }
  if (play) play->SetLevel();
}

engine::Routine WinGameController::OnRetKlick() {
  // Leaving: a transition from here until the overlay takes over.
  const engine::Navigation::Transition leaving = gameObject()->scene()->navigation().BeginTransition();
  AdMobWrapper::AdMobInterstitial::ShowById(0);
  SetShown(loading, false);
  co_await engine::WaitSeconds{kLeaveWait};
  SceneManager* sm = SceneManager::instance(*this);
  if (!sm) co_return;
  PlaySound(*this, SoundIngame::Click);
  gameObject()->SetActive(false);
  if (sm->PlayGameController) {
    sm->PlayGameController->HidePlayGame();
    sm->PlayGameController->InitTable();
  }
  if (sm->LoadingController) sm->LoadingController->ShowLoading(SwitchScene::PlayGame);
}

void AddStarSound::Remap(const engine::CloneMap& map) { Controller = map.Map(Controller); }

void AddStarSound::AddSound() {
  if (!Controller) return;
  TimeAddStar = Controller->Star;
  if (_TimeAddStar < Controller->Star) {
    audio::PlaySound(*this, audio::SoundIngame::AddStar);
    ++_TimeAddStar;
  }
}

}  // namespace game::flow::screens
