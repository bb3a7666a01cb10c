#pragma once
// The win dialog: stars, score and time of the won level, and the way on (next or retry).
#include <vector>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"

namespace game::board {

class PlayGameController;

class WinGameController : public engine::ComponentT<WinGameController> {
 public:
  engine::GameObject* loading = nullptr;  ///< waiting indicator
  engine::Text* ScoreText = nullptr;
  engine::Text* Time = nullptr;           ///< "mm : ss"
  std::vector<engine::Image*> ListStar;   ///< star 1 first
  int Star = 0;
  PlayGameController* PlayGame = nullptr;  ///< the play screen (scene)
  /// Seconds between the tap and leaving the level (time for an interstitial; scene value).
  float LeaveDelay = 1.5f;

  /// Fills the dialog; curTime in whole seconds.
  void InitStar(int star, int score, int curTime);
  /// Next button: the next level (or the last one again).
  void OnNextLevel();
  /// Retry button: the same level again.
  void OnRetryClick();

  void OnEnable() override { leaving_ = false; }
  void Remap(const engine::CloneMap& map) override;

 private:
  engine::Routine OnNextKlick();
  engine::Routine OnRetKlick();
  int minutes = 0, seconds = 0;
  bool leaving_ = false;
};

}  // namespace game::board
