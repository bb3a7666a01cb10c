#pragma once
// The rewarded video: one ad kept pre-loaded, shown on request, replaced after every close. The
// SDK's handlers only note what happened in flags (they may run on the SDK's thread); the
// component's per-frame update takes the flags and raises the wrapper's events on the main
// thread, in a fixed order. One component in the scene is enough. The state belongs to the run
// (AdsState).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AdMobWrapper/listeners.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "engine/object.hpp"

namespace AdMobWrapper {

struct AdsState;

class AdMobRewardVideo : public engine::ComponentT<AdMobRewardVideo> {
 public:
  using OnAdRewarded = std::function<void(const std::string& type, double amount)>;
  using OnAdClosed = std::function<void()>;
  using OnAdLoaded = std::function<void()>;
  using OnAdFailedToLoad = std::function<void()>;
  using OnAdOpening = std::function<void()>;
  using OnAdFailedToShow = std::function<void()>;

  /// The current ad and the tokens of the handlers attached to it.
  struct Current {
    std::shared_ptr<sdk::RewardedAd> ad;
    sdk::Event<sdk::Reward>::Token rewarded = 0;
    sdk::Event<>::Token closed = 0, loaded = 0, opening = 0;
    sdk::Event<std::string>::Token failedToLoad = 0, failedToShow = 0;
  };

  /// The rewarded video's part of a run's ads state.
  struct State {
    Listeners<std::string, double> onAdRewarded;
    Listeners<> onAdClosed;
    Listeners<> onAdLoaded;
    Listeners<> onAdFailedToLoad;
    Listeners<> onAdOpening;
    Listeners<> onAdFailedToShow;

    // Pending events: set by the SDK's handlers, taken by the per-frame update.
    std::atomic<bool> Rewarded{false};
    std::atomic<bool> Closed{false};
    std::atomic<bool> Loaded{false};
    std::atomic<bool> FailedToLoad{false};
    std::atomic<bool> Opening{false};
    std::atomic<bool> FailedToShow{false};
    /// The settings' `Enabled`, as of the last pre-load.
    std::atomic<bool> adMobEnabled{false};

    // Recursive: the close handler detaches and pre-loads again under the same lock.
    std::recursive_mutex adMutex_;
    Current current_;
    std::mutex rewardMutex_;
    sdk::Reward lastReward_;
  };

  // The run's state, of the engine in use.
  static Listeners<std::string, double>& onAdRewarded();
  static Listeners<>& onAdClosed();
  static Listeners<>& onAdLoaded();
  static Listeners<>& onAdFailedToLoad();
  static Listeners<>& onAdOpening();
  static Listeners<>& onAdFailedToShow();
  static std::atomic<bool>& Rewarded();
  static std::atomic<bool>& Closed();
  static std::atomic<bool>& Loaded();
  static std::atomic<bool>& FailedToLoad();
  static std::atomic<bool>& Opening();
  static std::atomic<bool>& FailedToShow();
  static std::atomic<bool>& adMobEnabled();

  // Each operation works on the run of the engine in use, or on the run handed in (the SDK's
  // handlers hold theirs: that thread has no engine in use).

  /// The current ad (empty before the first pre-load).
  static std::shared_ptr<sdk::RewardedAd> rewardedAd();
  static std::shared_ptr<sdk::RewardedAd> rewardedAd(AdsState& ads);
  /// Type and amount of the most recent reward.
  static std::string rewardType();
  static double rewardAmount();

  /// Creates, wires and loads a new rewarded ad (slot 0).
  static void PrecacheRewardVideo();
  static void PrecacheRewardVideo(AdsState& ads);
  static void SubscribeToEvents();
  static void SubscribeToEvents(AdsState& ads);
  /// Detaches the handlers from the current ad; it is not released.
  static void UnSubscribeToEvents();
  static void UnSubscribeToEvents(AdsState& ads);
  static bool IsVideoLoaded();
  static bool IsVideoLoaded(AdsState& ads);
  /// Shows the ad when ads are on and it is loaded; otherwise nothing.
  static void ShowRewardVideo();
  static void ShowRewardVideo(AdsState& ads);

  /// Takes the pending flags and raises their events, in the fixed order.
  static void RaisePendingEvents();
  static void RaisePendingEvents(AdsState& ads);

  /// Detaches the handlers and lets the ad go (the run's end, with the SDK's deliveries stopped).
  static void Release(AdsState& ads);

  void Start() override;
  void Update(float dt) override;

 private:
  /// The run this component's scene belongs to.
  AdsState& Ads() const;
};

}  // namespace AdMobWrapper
