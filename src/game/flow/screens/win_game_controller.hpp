#pragma once
// The win dialog: stars, score and time of the won level, and the ways on: the next level,
// the same one again, or back to the level select.
#include <vector>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"

// In the table's namespace, where the table's controllers know it by name.
namespace game::flow::screens {

class WinGameController : public engine::ComponentT<WinGameController> {
 public:
  engine::GameObject* loading = nullptr;  ///< waiting indicator (scene)
  engine::Text* ScoreText = nullptr;
  engine::Text* Time = nullptr;           ///< "mm : ss"
  std::vector<engine::Image*> ListStar;   ///< star 1 first
  int Star = 0;

  /// Seconds between the tap on next or retry and leaving the level (time for an interstitial).
  static constexpr float kLeaveWait = 1.5f;

  /// Fills the dialog; curTime in whole seconds.
  void InitStar(int star, int score, int curTime);
  /// Next button: the next level (after the last one, the level select).
  void OnNextLevel();
  /// Retry button: the same level again.
  void OnRetryClick();
  /// Back button: the level select.
  void OnBackClick();

  /// True while next or retry waits to leave (further taps on them are ignored).
  bool leaving() const { return leaving_; }

  void OnEnable() override;
  void Remap(const engine::CloneMap& map) override;

 private:
  engine::Routine OnNextKlick();
  engine::Routine OnRetKlick();
  int minutes = 0, seconds = 0;
  bool leaving_ = false;
};

/// On the win dialog's star animation: one sound for each star the level earned.
class AddStarSound : public engine::ComponentT<AddStarSound> {
 public:
  WinGameController* Controller = nullptr;  ///< the win dialog (scene)
  int TimeAddStar = 0;                      ///< star count read at the last call

  /// Called by the star animation for each star slot it reveals: sounds the earned ones.
  void AddSound();
  void OnEnable() override { _TimeAddStar = 0; }
  void Remap(const engine::CloneMap& map) override;

 private:
  int _TimeAddStar = 0;  ///< stars sounded so far
};

}  // namespace game::flow::screens
