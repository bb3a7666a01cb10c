#pragma once
// The splash scene: the studio's logo in the device's script for a second, then the game.
#include "engine/object.hpp"

namespace startup {

/// Shows the Cyrillic logo on Russian, Ukrainian and Belarusian devices, the Latin one elsewhere.
class ShowLogo : public engine::ComponentT<ShowLogo> {
 public:
  engine::GameObject* LogoRu = nullptr;
  engine::GameObject* LogoEng = nullptr;

  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;
};

/// Loads the game scene once a second of frame time has passed.
class AfterSplash : public engine::ComponentT<AfterSplash> {
 public:
  float timer = 1.0f;

  void Start() override;
  void Update(float dt) override;

 private:
  bool loaded_ = false;
};

}  // namespace startup
