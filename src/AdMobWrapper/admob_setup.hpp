#pragma once
// Wiring of the ads wrapper into a run: where the settings come from, which SDK serves the ads
// (the simulated one, from the command line), and the ad objects of the game scene.
#include <memory>
#include <string>
#include <vector>

#include "AdMobWrapper/serializer.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"

namespace engine::platform {
class Resources;
}

namespace engine {
class Scene;
struct Services;
}  // namespace engine

namespace AdMobWrapper {

class AdOverlay;

/// Path of the packaged settings below the assets folder.
inline constexpr std::string_view kSettingsAsset = "AdMobWrapper/Resources/adMobSerializedData.bytes";

/// Hands the run's wrapper its settings loader and SDK, with loading wired to pre-load the
/// interstitials and the rewarded video. Call on the main thread before the game scene loads.
/// The SDK is the run's from then on: its deliveries stop when the run ends.
void ConfigureAds(const engine::Services& run, ResourceLoader loadResource, std::shared_ptr<sdk::AdsSdk> sdk);
/// The same, reading "adMobSerializedData" from the packaged assets through `resources`.
void ConfigureFromEngine(const engine::Services& run, const engine::platform::Resources& resources,
                         std::shared_ptr<sdk::AdsSdk> sdk);

/// What the "--ads-..." options ask of the simulated SDK.
struct SimulatedAdsSettings {
  sdk::SimulatedAdsSdkOptions sdk;
  std::optional<bool> testMode;  ///< replaces the settings' TestMode when given
};
/// Reads "--ads-fill-rate R", "--ads-load-delay S", "--ads-fail banner,interstitial,rewarded",
/// "--ads-close-after S" (headless only; default 1) and "--ads-test-mode 0|1" from `opts`
/// (option and value as separate entries). A bad value is logged and its default kept.
SimulatedAdsSettings ParseSimulatedAdsOptions(const std::vector<std::string>& opts, bool headless);
/// The simulated SDK as the command line asks for it; "--ads-test-mode" is handed to the run's
/// wrapper for its settings load.
std::shared_ptr<sdk::SimulatedAdsSdk> MakeSimulatedSdk(const engine::Services& run, const std::vector<std::string>& opts,
                                                       bool headless);

/// Adds "AdMob" to the game scene: the settings load at creation and the per-frame hand-off of
/// rewarded-video events. Any SDK will do.
void AddAdsObjects(engine::Scene& scene);
/// Adds "AdOverlay", which draws the simulated SDK's ads. Call it after the scene's other
/// objects, so the overlay is the root's last child.
AdOverlay* AddAdOverlay(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk);
/// Both, for a scene that runs the simulated SDK.
AdOverlay* AddAdsToScene(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk);

}  // namespace AdMobWrapper
