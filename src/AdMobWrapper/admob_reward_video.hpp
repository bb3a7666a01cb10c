#pragma once
// The rewarded video: one ad kept pre-loaded, shown on request, replaced after every close. The
// SDK's handlers only note what happened in flags (they may run on the SDK's thread); the
// component's per-frame update takes the flags and raises the wrapper's events on the main
// thread, in a fixed order. One component in the scene is enough.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AdMobWrapper/listeners.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "engine/object.hpp"

namespace AdMobWrapper {

class AdMobRewardVideo : public engine::ComponentT<AdMobRewardVideo> {
 public:
  using OnAdRewarded = std::function<void(const std::string& type, double amount)>;
  using OnAdClosed = std::function<void()>;
  using OnAdLoaded = std::function<void()>;
  using OnAdFailedToLoad = std::function<void()>;
  using OnAdOpening = std::function<void()>;
  using OnAdFailedToShow = std::function<void()>;

  static inline Listeners<std::string, double> onAdRewarded;
  static inline Listeners<> onAdClosed;
  static inline Listeners<> onAdLoaded;
  static inline Listeners<> onAdFailedToLoad;
  static inline Listeners<> onAdOpening;
  static inline Listeners<> onAdFailedToShow;

  // Pending events: set by the SDK's handlers, taken by the per-frame update.
  static inline std::atomic<bool> Rewarded{false};
  static inline std::atomic<bool> Closed{false};
  static inline std::atomic<bool> Loaded{false};
  static inline std::atomic<bool> FailedToLoad{false};
  static inline std::atomic<bool> Opening{false};
  static inline std::atomic<bool> FailedToShow{false};
  /// The settings' `Enabled`, as of the last pre-load.
  static inline std::atomic<bool> adMobEnabled{false};

  /// The current ad (empty before the first pre-load).
  static std::shared_ptr<sdk::RewardedAd> rewardedAd();
  /// Type and amount of the most recent reward.
  static std::string rewardType();
  static double rewardAmount();

  /// Creates, wires and loads a new rewarded ad (slot 0).
  static void PrecacheRewardVideo();
  static void SubscribeToEvents();
  /// Detaches the handlers from the current ad; it is not released.
  static void UnSubscribeToEvents();
  static bool IsVideoLoaded();
  /// Shows the ad when ads are on and it is loaded; otherwise nothing.
  static void ShowRewardVideo();

  /// Takes the pending flags and raises their events, in the fixed order.
  static void RaisePendingEvents();

  /// Forgets the ad, the flags, the last reward and all listeners. Call with the SDK's thread
  /// stopped or idle.
  static void ResetStatics();

  void Start() override;
  void Update(float dt) override;

 private:
  struct Current;
  // Recursive: the close handler detaches and pre-loads again under the same lock.
  static inline std::recursive_mutex adMutex_;
  static Current current_;
  static inline std::mutex rewardMutex_;
  static inline sdk::Reward lastReward_;

  friend struct RewardHandlers;
};

}  // namespace AdMobWrapper
