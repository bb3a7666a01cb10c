#pragma once
// Full-screen interstitial ads. The static side keeps one pre-loaded ad per configured slot and
// passes the SDK's events on to listeners (on whatever thread the SDK calls); the screens call
// `ShowById`. Its state belongs to the run (AdsState). A component on a scene object tries to show its slot each time the object becomes
// active, by one of three frequency policies.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "AdMobWrapper/enums.hpp"
#include "AdMobWrapper/listeners.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "engine/object.hpp"

namespace AdMobWrapper {

struct AdsState;

class AdMobInterstitial : public engine::ComponentT<AdMobInterstitial> {
 public:
  using OnAdClosed = std::function<void()>;
  using OnAdLoaded = std::function<void()>;
  using OnAdFailedToLoad = std::function<void()>;
  using OnAdOpening = std::function<void()>;
  /// The listener type of `onAdLeavingApplication`.
  using OnAdFailedToShow = std::function<void()>;

  /// The SDK interstitial of every slot. The SDK's thread releases them all after a failed load,
  /// so each read hands out its own reference.
  class Slots {
   public:
    std::size_t size() const;
    /// The ad of slot `id`; empty when released or when there is no such slot.
    std::shared_ptr<sdk::InterstitialAd> at(int id) const;

    /// One slot's ad and the tokens of the handlers attached to it.
    struct Slot {
      std::shared_ptr<sdk::InterstitialAd> ad;
      sdk::Event<>::Token opening = 0, loaded = 0, closed = 0, leaving = 0;
      sdk::Event<std::string>::Token failed = 0;
    };

   private:
    friend class AdMobInterstitial;
    // Recursive: an SDK that raised an event inside a call of ours would come back in here.
    mutable std::recursive_mutex mutex_;
    std::vector<Slot> slots_;
  };

  // ---- static side, shared by the run (its state in the run's AdsState) ----

  /// The static side's part of a run's ads state.
  struct State {
    Slots InterstitialAds;
    /// Show attempts made through components, per slot (main thread only).
    std::vector<int> InterstitialShowCounter;
    Listeners<> onAdClosed;
    Listeners<> onAdLoaded;
    Listeners<> onAdFailedToLoad;
    Listeners<> onAdOpening;
    Listeners<> onAdLeavingApplication;
    /// The static side has said that the settings never loaded.
    std::atomic<bool> warnedUnloaded{false};
  };

  // The run's state, of the engine in use.
  static Slots& InterstitialAds();
  static std::vector<int>& InterstitialShowCounter();
  static Listeners<>& onAdClosed();
  static Listeners<>& onAdLoaded();
  static Listeners<>& onAdFailedToLoad();
  static Listeners<>& onAdOpening();
  static Listeners<>& onAdLeavingApplication();

  // Each operation works on the run of the engine in use, or on the run handed in (the SDK's
  // handlers hold theirs: that thread has no engine in use).

  /// Builds the slot and counter tables for `slots` slots (counters 0), releasing what was there.
  static void CreateSlots(std::size_t slots);
  static void CreateSlots(AdsState& ads, std::size_t slots);
  /// Creates, wires and loads the ad of every slot.
  static void PrecacheInterstitials();
  static void PrecacheInterstitials(AdsState& ads);
  /// Releases slot `Id`'s ad and creates, wires and loads a new one.
  static void PrecacheInterstitialById(int Id);
  static void PrecacheInterstitialById(AdsState& ads, int Id);
  /// Shows slot `Id`'s ad when ads are on and it is loaded, then replaces it at once.
  static void ShowById(int Id);
  static void ShowById(AdsState& ads, int Id);
  static void SubscribeToEvents(int Id);
  static void SubscribeToEvents(AdsState& ads, int Id);
  /// Detaches the handlers from slot `Id`'s ad and releases it.
  static void UnsubscribeToEvent(int Id);
  static void UnsubscribeToEvent(AdsState& ads, int Id);
  /// Detaches the handlers from every slot's ad and releases them all.
  static void UnsubscribeToEvents();
  static void UnsubscribeToEvents(AdsState& ads);

  /// Detaches and releases every slot, whatever the settings say (the run's end, with the SDK's
  /// deliveries stopped).
  static void ReleaseSlots(AdsState& ads);

  // ---- component side ----

  ShowFrequency frequency = ShowFrequency::Always;
  /// For `SpecifiedIntervals`: try to show on every `interval`-th attempt; at least 1.
  int interval = 1;
  AdMobInterstitialEnum interstitialNumber = AdMobInterstitialEnum::Interstitial0;

  void OnEnable() override;

  void SwitchState();
  void ShowInterstitialAlways();
  void ShowInterstitialSingleTime();
  void ShowInterstitialByInterval();
  void ShowInterstitial();
  void IncrementShowCount();

 private:
  // True when the component's slot has a counter; otherwise logs why nothing happens.
  bool SlotUsable() const;
  /// The run this component's scene belongs to.
  AdsState& Ads() const;
  bool warnedUnloaded_ = false;
};

}  // namespace AdMobWrapper
