#pragma once
// The package's objects in the game scene: the settings object, the canvas with both variants of
// the more-games panel and the push window, and the coin that the home screen carries.
#include <string>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace Crosspromo {

class Coin;
class CrossLinks;
class PushCampaigns;
class PushPanel;

/// Per-game values of the scene's `Initialise`.
struct SceneSettings {
  bool crossPromoEnabled = true;
  bool debugOn = false;
  std::string androidBundleId = "org.tilematch.game";
  std::string iosBundleId = "org.tilematch.game.ios";
  /// The screen whose coin this is (the home screen): the coin shows while it shows.
  engine::GameObject* coinScreen = nullptr;
  engine::Vec2 coinPosition{-285, 565};
};

/// Shows `target` when `screen` comes into view (in place and opaque) and hides it when the
/// screen goes; in between whoever owns the target may hide it (the home screen hides its coin
/// when play begins).
class ShowWithScreen : public engine::ComponentT<ShowWithScreen> {
 public:
  engine::GameObject* screen = nullptr;
  engine::GameObject* target = nullptr;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override {
    screen = map.Map(screen);
    target = map.Map(target);
  }

 private:
  int shown_ = -1;  ///< the screen's state last frame; -1 before the first
};

struct CrosspromoObjects {
  engine::GameObject* canvas = nullptr;
  CrossLinks* vertical = nullptr;
  CrossLinks* horizontal = nullptr;
  PushCampaigns* push = nullptr;
  PushPanel* pushWindow = nullptr;
  Coin* coin = nullptr;  ///< with `coinScreen` only
};

/// Adds the settings object and the package's canvas (over everything built before it) to `root`.
CrosspromoObjects AddCrosspromo(engine::GameObject* root, const SceneSettings& settings = {});

/// The coin, as a button of 110 x 110 at `pos` under `parent` (the home screen's `Cross`).
Coin* AddCoin(engine::GameObject* parent, engine::Vec2 pos);

}  // namespace Crosspromo
