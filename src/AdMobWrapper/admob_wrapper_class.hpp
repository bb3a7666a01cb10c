#pragma once
// Process-wide ads state: the settings once loaded, the SDK start-up, ad-unit identifiers
// and requests. The engine hands in its resource loader and the SDK through `Configure`.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AdMobWrapper/admob_data.hpp"
#include "AdMobWrapper/enums.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"

namespace AdMobWrapper {

class AdMobWrapperClass {
 public:
  struct Services {
    ResourceLoader loadResource;       ///< reads the packaged "adMobSerializedData"
    std::shared_ptr<sdk::AdsSdk> sdk;  ///< may be empty: then nothing is initialised or pre-loaded
    std::filesystem::path dataFolder;  ///< where `SaveDataToFile` writes (settings tool only)
    /// Builds the interstitial slot and show-counter tables with this many slots and pre-loads them.
    std::function<void(std::size_t slots)> prepareInterstitials;
    /// Creates and loads the rewarded video.
    std::function<void()> precacheRewardVideo;
  };

  /// Hands in what loading needs. Call on the main thread before `LoadDataFromFile`.
  static void Configure(Services services);
  static const Services& services() { return services_; }

  /// Loads the settings once, starts the SDK and, when ads are enabled, pre-loads the
  /// interstitials and the rewarded video. A missing or damaged resource is logged and leaves
  /// the wrapper unloaded (a later call tries again). Returns whether settings are loaded.
  static bool LoadDataFromFile();
  /// Writes the current settings to the development folder; false when none or on failure.
  static bool SaveDataToFile();
  /// The ad-unit identifier of a kind and slot (the application id for `appId`); empty when
  /// there is none, also for a slot the settings do not configure.
  static std::string GetAdId(AdType type, int id);
  /// Whether `GetAdId(type, id)` has a slot to read: always for the ad kinds in test mode,
  /// else only for slots the settings configure. Never logs; the ad components say what they skip.
  static bool HasAdId(AdType type, int id);
  /// A fresh request with the wrapper's targeting.
  static sdk::AdRequest CreateAdRequest();
  /// Settings read and ads switched on (already while the load pre-loads). Reads only
  /// `adMobData`, which is set before any ad exists, so the SDK's threads may ask too.
  static bool AdsEnabled() { return adMobData && adMobData->Enabled; }

  /// Forgets the loaded settings and the services (tests, and a fresh start of the wrapper).
  static void Reset();

  static inline bool DataLoaded = false;
  static inline std::optional<AdMobData> adMobData;
  /// Replaces the settings' `TestMode` at the next load (the "--ads-test-mode" option).
  static inline std::optional<bool> TestModeOverride;

 private:
  static inline Services services_;
};

}  // namespace AdMobWrapper
