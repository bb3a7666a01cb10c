#pragma once
// The game's scenes, registered with the engine.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "engine/engine.hpp"

namespace scenes {

struct GameConfig {
  /// Open the play screen on this level, locked or not; without it the last unlocked level.
  std::optional<int> startLevel;
  /// Options for subsystems from the command line ("--ads-fill-rate 0.5" and such).
  std::vector<std::string> options;
  /// The ads SDK the wrapper was configured with; none: the scene has no ads objects.
  std::shared_ptr<AdMobWrapper::sdk::AdsSdk> ads;
  /// Adds what draws the ads of an SDK without a screen of its own (the simulated one), last of
  /// the scene's objects; none: the SDK draws its ads itself.
  std::function<void(engine::Scene&)> addAdsView;
  /// A player's plain start: the stored table in progress is laid again after the overlay.
  /// Off for a level asked for, a replay and the bot.
  bool resumeTable = false;
};

/// The name of the game scene.
inline constexpr const char* kGameSceneName = "OneSceneOnly";

/// Registers the game scene "OneSceneOnly".
void RegisterGameScenes(engine::Engine& eng, const GameConfig& config);

}  // namespace scenes
