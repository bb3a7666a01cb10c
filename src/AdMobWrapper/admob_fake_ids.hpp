#pragma once
// The ads SDK's public sample ad units: they always serve test ads and never earn money.
#include <string_view>

namespace AdMobWrapper {

struct AdMobFakeIds {
  static constexpr std::string_view AndroidBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr std::string_view iOSBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr std::string_view AndroidInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr std::string_view iOSInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr std::string_view AndroidRewardVideoId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr std::string_view iOSRewardVideoId = "ca-app-pub-3940256099942544/1712485313";
};

}  // namespace AdMobWrapper
