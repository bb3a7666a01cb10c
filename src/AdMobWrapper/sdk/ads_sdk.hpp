#pragma once
// What the wrapper asks of an ads SDK: start-up, requests, banners, interstitials and
// rewarded ads with their events. Events may be raised on a thread of the SDK's own.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AdMobWrapper/sdk/event.hpp"

namespace AdMobWrapper::sdk {

/// Targeting sent with one load.
struct AdRequest {
  std::vector<std::string> keywords;
  std::optional<bool> tagForChildDirectedTreatment;  ///< not set unless the builder set it
  std::vector<std::pair<std::string, std::optional<std::string>>> extras;

  friend bool operator==(const AdRequest&, const AdRequest&) = default;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& AddKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  AdRequestBuilder& TagForChildDirectedTreatment(bool childDirected) {
    request_.tagForChildDirectedTreatment = childDirected;
    return *this;
  }
  AdRequestBuilder& AddExtra(std::string key, std::optional<std::string> value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

/// The SDK's standard banner sizes.
enum class AdSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };
/// Where the SDK places a banner on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// What a rewarded ad grants, as configured in its ad unit.
struct Reward {
  std::string Type;
  double Amount = 0;
  friend bool operator==(const Reward&, const Reward&) = default;
};

/// The events a banner and an interstitial raise alike.
struct AdViewEvents {
  Event<> OnAdLoaded;
  Event<std::string> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdClosed;
  Event<> OnAdLeavingApplication;
};

class BannerView : public AdViewEvents {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  /// Releases the banner: it leaves the screen and raises nothing more.
  virtual void Destroy() = 0;
};

class InterstitialAd : public AdViewEvents {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  /// Releases the ad: it counts as not loaded and raises nothing more.
  virtual void Destroy() = 0;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Event<Reward> OnUserEarnedReward;
  Event<> OnAdClosed;
  Event<> OnAdLoaded;
  Event<std::string> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<std::string> OnAdFailedToShow;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual void Initialize(std::string_view appId) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(std::string adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(std::string adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(std::string adUnitId) = 0;
  /// Stops delivering events: once it returns, no handler is running on the SDK's thread and
  /// none will be called again. For tearing the wrapper down while the SDK still has work queued.
  virtual void Shutdown() = 0;
};

}  // namespace AdMobWrapper::sdk
