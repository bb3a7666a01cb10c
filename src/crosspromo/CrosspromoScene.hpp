#pragma once
// The package's objects in the game scene: the settings object, the canvas with both variants of
// the more-games panel and the push window, and the coin that the home screen carries.
#include <string>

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
};

struct CrosspromoObjects {
  engine::GameObject* canvas = nullptr;
  CrossLinks* vertical = nullptr;
  CrossLinks* horizontal = nullptr;
  PushCampaigns* push = nullptr;
  PushPanel* pushWindow = nullptr;
};

/// Adds the settings object and the package's canvas (over everything built before it) to `root`.
CrosspromoObjects AddCrosspromo(engine::GameObject* root, const SceneSettings& settings = {});

/// The coin, as a button of 110 x 110 at `pos` under `parent` (the home screen's `Cross`).
Coin* AddCoin(engine::GameObject* parent, engine::Vec2 pos);

}  // namespace Crosspromo
