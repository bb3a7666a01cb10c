#pragma once
// The coin: an animated launcher of the more-games panel. A tap opens the panel variant for the
// screen's orientation and spins the coin fast, slowing over 0.8 s; the push window flies into it.
#include <cstdint>
#include <functional>

#include "engine/object.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"

namespace Crosspromo {

enum class CoinState : std::int32_t { Idle = 0, QuickTurn = 1, TurnDown = 2, OpenPanel = 3 };

/// The coin's turning: a flip about its upright axis, stepped 12 times a second of game time so
/// that an idle home screen redraws only the coin's rectangle, and only that often. At half a turn
/// a second a step turns it 15 degrees, 24 pictures a turn: more than a drawn spin of a coin this
/// size would have, and each frame of the home screen costs its window more than the coin.
class CoinSpin : public engine::ComponentT<CoinSpin> {
 public:
  /// Playback speed: 1 normal, 0 stopped.
  float speed = 1.0f;
  /// Turns per second at speed 1.
  float turnsPerSecond = 0.5f;
  static constexpr float kStep = 1.0f / 12.0f;

  void OnEnable() override;
  void OnDisable() override;
  float phase() const { return phase_; }

 private:
  engine::Routine Turn();
  void Show();
  engine::RoutineHandle running_;
  float phase_ = 0.0f;  ///< turns, 0 to 1
};

class Coin : public engine::ComponentT<Coin> {
 public:
  CoinState CurrentState = CoinState::Idle;
  /// The coin's spin; the coin sets only its playback speed.
  CoinSpin* animation = nullptr;
  /// Told which panel variant a tap showed (the back key closes that one first).
  std::function<void(engine::GameObject*)> onPanelShown;

  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void Remap(const engine::CloneMap& map) override { animation = map.Map(animation); }

  void QuickTurnBehaviour();
  void OpenCrosslinksPanel();
  void SetZeroSpeed();
  float speed() const { return animation ? animation->speed : 1.0f; }

 private:
  void SetSpeed(float s);
  engine::Routine SpinDown();
  engine::Routine TurnDown();
  engine::Routine OpenCrossLinkPanel();
  engine::Routine SetSpeed1();
};

}  // namespace Crosspromo
