#pragma once
// An ads SDK of our own for desktop and tests: loads finish after a delay on a background
// thread and succeed by a fill rate (or fail on demand); events arrive on that thread, as a
// phone's SDK would deliver them. What an ad would put on screen is kept for the game to draw
// and for tests to inspect.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdMobWrapper/sdk/ads_sdk.hpp"

namespace AdMobWrapper::sdk {

struct SimulatedAdsSdkOptions {
  std::chrono::milliseconds loadDelay{300};
  double fillRate = 1.0;  ///< share of loads that succeed, 0 to 1
  std::uint64_t seed = 1;
  /// No player to close a full-screen ad: it closes itself after `headlessShowTime`.
  bool headless = false;
  std::chrono::milliseconds headlessShowTime{1000};
  /// Every timer (loads, self-closing ads) runs on the game's clock, advanced by Pump from the
  /// frames, and events are raised there, in the frame: no thread, so a seeded run with ads
  /// repeats exactly. Off: real time on a thread of its own, as a phone's SDK.
  bool gameClock = false;
  /// What a rewarded ad grants when watched to the end.
  Reward reward{"coins", 10};
  /// Every load of these kinds fails ("--ads-fail" on the command line).
  bool failBannerLoads = false;
  bool failInterstitialLoads = false;
  bool failRewardedLoads = false;
};

/// A banner as the player would see it.
struct BannerState {
  std::string adUnitId;
  AdSize size;
  AdPosition position;
  bool loaded;
  bool visible;
};

enum class FullScreenKind { Interstitial, Rewarded };
/// The full-screen ad over the game.
struct FullScreenState {
  FullScreenKind kind;
  std::string adUnitId;
};

/// One load the SDK was asked for.
struct LoadRecord {
  std::string adUnitId;
  AdRequest request;
};

class SimulatedAdsSdk : public AdsSdk {
 public:
  explicit SimulatedAdsSdk(SimulatedAdsSdkOptions options = {});
  /// Stops the background thread; events still pending are dropped.
  ~SimulatedAdsSdk() override;
  SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
  SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;

  void Initialize(std::string_view appId) override;
  std::shared_ptr<BannerView> CreateBanner(std::string adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(std::string adUnitId) override;
  /// Ends the background thread after the event it is delivering; pending events are dropped
  /// and nothing is queued afterwards. Called from a handler, it only stops the queue.
  void Shutdown() override;

  /// The application id of the last `Initialize`, if any.
  std::optional<std::string> InitializedAppId() const;
  void SetFillRate(double fillRate);
  /// The next `count` loads fail with `message`, whatever the fill rate.
  void FailNextLoads(int count, std::string message = "Simulated failure");
  /// The next `count` rewarded shows fail with `message`.
  void FailNextShows(int count, std::string message = "Simulated show failure");
  /// What rewarded ads grant from now on (an ad unit's reward can change between shows).
  void SetReward(Reward reward);
  SimulatedAdsSdkOptions Options() const;

  /// Banners that exist (created and not released), in order of creation.
  std::vector<BannerState> Banners() const;
  /// The full-screen ad being shown, if any.
  std::optional<FullScreenState> ShowingFullScreenAd() const;
  /// The player closes the full-screen ad; a rewarded ad grants its reward first when
  /// `watchedToEnd`. False when no full-screen ad is showing.
  bool CloseFullScreenAd(bool watchedToEnd = true);
  /// The player taps the interstitial being shown and leaves the game for the advertiser.
  bool LeaveApplicationFromFullScreenAd();
  /// Every load asked for so far, in order.
  std::vector<LoadRecord> Loads() const;

  /// Blocks until no event is pending or due (true), or until `timeout` passes (false).
  bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

  /// On the game's clock: the game time is now `seconds`; raises every event due by then, in
  /// the order they fell due. Does nothing on real time.
  void Pump(double seconds);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace AdMobWrapper::sdk
