#pragma once
// The ads settings of a run once loaded, the SDK start-up, ad-unit identifiers and requests. The
// state lives in the run's `AdsState` (ads_state.hpp); the static members reach the run of the
// engine in use, and each has a form taking the run's state for code that holds it (the SDK's
// thread has no engine in use). The run hands in its resource loader and SDK through `Configure`.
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

struct AdsState;

class AdMobWrapperClass {
 public:
  struct Services {
    ResourceLoader loadResource;       ///< reads the packaged "adMobSerializedData"
    std::shared_ptr<sdk::AdsSdk> sdk;  ///< may be empty: then nothing is initialised or pre-loaded
    std::filesystem::path dataFolder;  ///< where `SaveDataToFile` writes (settings tool only)
    /// Builds the interstitial slot and show-counter tables with this many slots and pre-loads them.
    std::function<void(AdsState&, std::size_t slots)> prepareInterstitials;
    /// Creates and loads the rewarded video.
    std::function<void(AdsState&)> precacheRewardVideo;
  };

  /// The wrapper's part of a run's ads state.
  struct State {
    Services services;
    bool DataLoaded = false;
    std::optional<AdMobData> adMobData;
    /// Replaces the settings' `TestMode` at the next load (the "--ads-test-mode" option).
    std::optional<bool> TestModeOverride;
  };

  /// Hands in what loading needs. Call on the main thread before `LoadDataFromFile`.
  static void Configure(Services services);
  static void Configure(AdsState& ads, Services services);
  static const Services& services();
  static const Services& services(const AdsState& ads);

  /// Loads the settings once, starts the SDK and, when ads are enabled, pre-loads the
  /// interstitials and the rewarded video. A missing or damaged resource is logged and leaves
  /// the wrapper unloaded (a later call tries again). Returns whether settings are loaded.
  static bool LoadDataFromFile();
  static bool LoadDataFromFile(AdsState& ads);
  /// Writes the current settings to the development folder; false when none or on failure.
  static bool SaveDataToFile();
  static bool SaveDataToFile(const AdsState& ads);
  /// The ad-unit identifier of a kind and slot (the application id for `appId`); empty when
  /// there is none, also for a slot the settings do not configure.
  static std::string GetAdId(AdType type, int id);
  static std::string GetAdId(const AdsState& ads, AdType type, int id);
  /// Whether `GetAdId(type, id)` has a slot to read: always for the ad kinds in test mode,
  /// else only for slots the settings configure. Never logs; the ad components say what they skip.
  static bool HasAdId(AdType type, int id);
  static bool HasAdId(const AdsState& ads, AdType type, int id);
  /// A fresh request with the wrapper's targeting.
  static sdk::AdRequest CreateAdRequest();
  static sdk::AdRequest CreateAdRequest(const AdsState& ads);
  /// Settings read and ads switched on (already while the load pre-loads). Reads only
  /// `adMobData`, which is set before any ad exists, so the SDK's threads may ask too.
  static bool AdsEnabled();
  static bool AdsEnabled(const AdsState& ads);

  /// The run's flags and settings (of the engine in use).
  static bool& DataLoaded();
  static std::optional<AdMobData>& adMobData();
  static std::optional<bool>& TestModeOverride();
};

}  // namespace AdMobWrapper
