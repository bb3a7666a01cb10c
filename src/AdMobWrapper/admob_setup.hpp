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
}  // namespace engine

namespace AdMobWrapper {

class AdOverlay;

/// Path of the packaged settings below the assets folder.
inline constexpr std::string_view kSettingsAsset = "AdMobWrapper/Resources/adMobSerializedData.bytes";

/// Hands the wrapper its settings loader and SDK, with loading wired to pre-load the
/// interstitials and the rewarded video. Call on the main thread before the game scene loads.
void ConfigureAds(ResourceLoader loadResource, std::shared_ptr<sdk::AdsSdk> sdk);
/// The same, reading "adMobSerializedData" from the packaged assets through `resources`.
void ConfigureFromEngine(const engine::platform::Resources& resources, std::shared_ptr<sdk::AdsSdk> sdk);

/// What the "--ads-..." options ask of the simulated SDK.
struct SimulatedAdsSettings {
  sdk::SimulatedAdsSdkOptions sdk;
  std::optional<bool> testMode;  ///< replaces the settings' TestMode when given
};
/// Reads "--ads-fill-rate R", "--ads-load-delay S", "--ads-fail banner,interstitial,rewarded",
/// "--ads-close-after S" (headless only; default 1) and "--ads-test-mode 0|1" from `opts`
/// (option and value as separate entries). A bad value is logged and its default kept.
SimulatedAdsSettings ParseSimulatedAdsOptions(const std::vector<std::string>& opts, bool headless);
/// The simulated SDK as the command line asks for it; "--ads-test-mode" is handed to the wrapper
/// for its settings load.
std::shared_ptr<sdk::SimulatedAdsSdk> MakeSimulatedSdk(const std::vector<std::string>& opts, bool headless);

/// Adds "AdMob" to the game scene: the settings load at creation and the per-frame hand-off of
/// rewarded-video events. Any SDK will do.
void AddAdsObjects(engine::Scene& scene);
/// Adds "AdOverlay", which draws the simulated SDK's ads. Call it after the scene's other
/// objects, so the overlay is the root's last child.
AdOverlay* AddAdOverlay(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk);
/// Both, for a scene that runs the simulated SDK.
AdOverlay* AddAdsToScene(engine::Scene& scene, std::shared_ptr<sdk::SimulatedAdsSdk> sdk);

/// Stops the SDK's deliveries, then forgets every piece of process-wide ads state: settings,
/// services, slots, counters, flags and listeners. For tests, a fresh start and the end of a run.
/// The SDK handed in is finished afterwards; a new run needs a new one.
void ResetAds();

}  // namespace AdMobWrapper
