/*
 * Fills the win dialog with a finished table's score, time and stars, then leaves it for the next
 * level or a replay. A button only sets leaving_ and starts a routine, which waits LeaveDelay,
 * clears the flag, hides the dialog and has PlayGame rebuild its table. Both buttons test the same
 * flag, so a tap on one also blocks the other.
 */
#include "game/board/view/win_game_controller.hpp"

#include <algorithm>
#include <cstdio>

#include "audio/sound_manager.hpp"
#include "engine/engine.hpp"
#include "game/board/score.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"

namespace game::board {

using flow::SceneManager;

void WinGameController::Remap(const engine::CloneMap& map) {
  loading = map.Map(loading);
  ScoreText = map.Map(ScoreText);
  Time = map.Map(Time);
  for (auto*& s : ListStar) s = map.Map(s);
  PlayGame = map.Map(PlayGame);
}

void WinGameController::InitStar(int star, int score, int curTime) {
  if (ScoreText) ScoreText->text = game::board::ScoreText(score);
  const ClockShown shown = ClockOf(curTime);
  minutes = shown.minutes;
  seconds = shown.seconds;
  if (Time) Time->text = ClockText(curTime);
  Star = star;
  // With star 2 and three images, indexes 0 and 1 are shown and 2 is hidden.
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

engine::Routine WinGameController::OnNextKlick() {
  co_await engine::WaitSeconds{LeaveDelay};
  // Cleared ahead of the checks below: if one of them ends the routine, the dialog stays up and
  // its buttons answer again.
  leaving_ = false;
  if (loading) loading->SetActive(false);
  SceneManager* sm = SceneManager::instance;
  if (!sm || !sm->CurrentMapData || !PlayGame) co_return;
  const int won = sm->CurrentMapData->Level;
  audio::PlaySound(audio::SoundIngame::Click);
  gameObject()->SetActive(false);
  PlayGame->HidePlayGame();
  // Must come before InitTable, which lays the level the host hands over. Levels count from 1: of
  // 60 levels, a win on 59 selects 60, and a win on 60 selects nothing.
  if (won < static_cast<int>(sm->AllMapData.size())) sm->SelectLevel(won + 1);
  // After the last level its table is built again.
  PlayGame->InitTable();
  PlayGame->ShowPlayGame();
  PlayGame->SetLevel();
}

engine::Routine WinGameController::OnRetKlick() {
  if (loading) loading->SetActive(false);
  co_await engine::WaitSeconds{LeaveDelay};
  leaving_ = false;
  if (!PlayGame) co_return;
  audio::PlaySound(audio::SoundIngame::Click);
  gameObject()->SetActive(false);
  PlayGame->HidePlayGame();
  PlayGame->InitTable();
  PlayGame->ShowPlayGame();
}

}  // namespace game::board
