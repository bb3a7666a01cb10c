#pragma once
// The wrapper's enumerations; all are 32-bit like the scene fields that hold them.
#include <cstdint>

namespace AdMobWrapper {

/// Which kind of identifier `GetAdId` returns.
enum class AdType : std::int32_t { Banner = 0, Interstitial = 1, RewardVideo = 2, appId = 3 };
/// Banner size; maps one to one onto the SDK's standard sizes.
enum class BannerSize : std::int32_t { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };
/// Banner slot (index into `AndroidBannersId`).
enum class AdMobBannerEnum : std::int32_t { Banner0 = 0 };
/// Interstitial slot (index into `AndroidInterstitialId`).
enum class AdMobInterstitialEnum : std::int32_t { Interstitial0 = 0 };
/// Rewarded-video slot.
enum class AdMobRewardVideoEnum : std::int32_t { RewardVideo0 = 0 };
/// Application identifier number.
enum class AdmobAppIdEnum : std::int32_t { appId0 = 0 };
/// When an interstitial component tries to show its ad.
enum class ShowFrequency : std::int32_t { Always = 0, SingleTime = 1, SpecifiedIntervals = 2 };

}  // namespace AdMobWrapper
