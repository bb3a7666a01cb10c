/*
 * Turns a coin by narrowing and widening its drawn width, and opens the more-games panel from it.
 * CoinSpin runs an endless stepping routine while it is enabled; Coin changes only its speed.
 * CurrentState is the gate between them: a request to open the panel counts only in Idle, and
 * SpinDown sets Idle again after its burst. Coin registers itself in the shared MainState and
 * reads the two panel objects from there.
 */
#include "crosspromo/coin.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crosspromo/main.hpp"
#include "engine/engine.hpp"

namespace Crosspromo {

void CoinSpin::OnEnable() { running_ = tweens().Start(Turn(), gameObject()->LifeToken()); }

void CoinSpin::OnDisable() { running_.Cancel(); }

engine::Routine CoinSpin::Turn() {
  for (;;) {
    engine::WaitSeconds step{kStep};
    co_await step;
    // A stopped coin keeps its phase and width, so it turns on from the same angle later.
    if (speed == 0.0f) continue;
    phase_ = std::fmod(phase_ + speed * turnsPerSecond * kStep, 1.0f);
    Show();
  }
}

void CoinSpin::Show() {
  // Seen from the front, a turning coin narrows to its edge and widens again.
  const float w = std::fabs(std::cos(phase_ * 6.2831853f));
  // The floor keeps the edge-on coin visible: at phase 0.25 the cosine is about 0, yet the width
  // stays 0.08.
  gameObject()->localScale.x = std::max(0.08f, w);
}

void Coin::Start() {
  MainState& run = Main::Of(services());
  run.ZentorCoin = this;
  const engine::Vec2 world = gameObject()->WorldPosition();
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", world.x, world.y);
  Debugger::Log(std::string("Позиция монетки:") + buf);
  run.ZentorCoinScreenPosition = WorldToScreen(*this, world);
}

void Coin::OnDestroy() {
  // Clears the entry only while it still names this coin, so a coin registered later stays.
  if (MainState* run = Main::Find(*this); run && run->ZentorCoin == this) run->ZentorCoin = nullptr;
}

void Coin::Update(float) { QuickTurnBehaviour(); }

void Coin::QuickTurnBehaviour() {
  if (CurrentState != CoinState::QuickTurn) return;
  tweens().Start(TurnDown(), gameObject()->LifeToken());
  // Leaving QuickTurn here keeps the next frame's Update from starting a second spin.
  CurrentState = CoinState::TurnDown;
}

void Coin::OpenCrosslinksPanel() {
  if (CurrentState != CoinState::Idle) return;
  CurrentState = CoinState::OpenPanel;
  tweens().Start(OpenCrossLinkPanel(), gameObject()->LifeToken());
}

void Coin::SetZeroSpeed() {
  if (CurrentState != CoinState::Idle) return;
  SetSpeed(0);
  tweens().Start(SetSpeed1(), gameObject()->LifeToken());
}

void Coin::SetSpeed(float s) {
  if (animation) animation->speed = s;
}

engine::Routine Coin::SpinDown() {
  for (float s : {5.0f, 4.0f, 3.0f, 2.0f}) {
    SetSpeed(s);
    engine::WaitSeconds wait{0.2f};
    co_await wait;
  }
  SetSpeed(1);
  CurrentState = CoinState::Idle;
}

engine::Routine Coin::TurnDown() {
  auto spin = tweens().Start(SpinDown(), gameObject()->LifeToken());
  co_await spin;
}

engine::Routine Coin::OpenCrossLinkPanel() {
  const engine::Vec2 screen = ScreenSize(*this);
  const MainState& run = Main::Of(services());
  // A square screen gets the vertical variant.
  engine::GameObject* panel = screen.x > screen.y ? run.CrosslinksHorizontal : run.CrosslinksVertical;
  if (panel) {
    panel->SetActive(true);
    panel->SetAsLastSibling();  // over whatever else the package shows
    if (onPanelShown) onPanelShown(panel);
  }
  auto spin = tweens().Start(SpinDown(), gameObject()->LifeToken());
  co_await spin;
}

engine::Routine Coin::SetSpeed1() {
  engine::WaitSeconds wait{10.0f};
  co_await wait;
  SetSpeed(1);
}

}  // namespace Crosspromo
