#pragma once
// The ads settings record, as packaged in the settings file.
#include <optional>
#include <string>
#include <vector>

namespace AdMobWrapper {

/// A string that may be absent (written as a null record in the settings file).
using OptString = std::optional<std::string>;
/// An array of identifiers that may itself be absent; its entries may be absent too.
using OptStringArray = std::optional<std::vector<OptString>>;

/// Everything the wrapper needs from the settings file. Strings are UTF-8.
struct AdMobData {
  bool Enabled = true;        ///< master switch: false means no ad is created, loaded or shown
  bool TestMode = false;      ///< use the SDK's sample ad units instead of ours
  OptString rating;           ///< sent with every request as "max_ad_content_rating"
  bool childContent = false;  ///< child-directed treatment tag of every request
  bool debugMode = false;     ///< switches the wrapper's log on
  OptStringArray AndroidRewardVideoId = std::vector<OptString>(1);
  OptStringArray iOSRewardVideoId = std::vector<OptString>(1);
  OptStringArray AndroidBannersId = std::vector<OptString>(1);
  OptStringArray iOSBannersId = std::vector<OptString>(1);
  OptStringArray AndroidInterstitialId = std::vector<OptString>(1);  ///< one entry per interstitial slot
  OptStringArray iOSInterstitialId = std::vector<OptString>(1);
  OptString androidAppId;  ///< given to the SDK at start-up
  OptString iOSAppId;

  friend bool operator==(const AdMobData&, const AdMobData&) = default;
};

}  // namespace AdMobWrapper
