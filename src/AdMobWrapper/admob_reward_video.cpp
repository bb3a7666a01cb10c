/*
 * Moves one rewarded ad through a cycle of pre-load, show, close and pre-load again, and carries
 * its events to the main thread. PrecacheRewardVideo creates the ad, attaches RewardHandlers and
 * starts the load; the handlers set atomic flags, and RaisePendingEvents turns those into listener
 * calls on each Update. adMutex_ guards the ad together with its handler tokens, while
 * rewardMutex_ guards the last reward. adMobEnabled is refreshed at each pre-load and gates
 * wiring, showing and event delivery, so nothing happens before the first pre-load.
 */
#include "AdMobWrapper/admob_reward_video.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"

namespace AdMobWrapper {

// The current ad and the tokens of the handlers attached to it.
struct AdMobRewardVideo::Current {
  std::shared_ptr<sdk::RewardedAd> ad;
  sdk::Event<sdk::Reward>::Token rewarded = 0;
  sdk::Event<>::Token closed = 0, loaded = 0, opening = 0;
  sdk::Event<std::string>::Token failedToLoad = 0, failedToShow = 0;
};
AdMobRewardVideo::Current AdMobRewardVideo::current_;

namespace {

// Handles NaN and the infinities first, so the engine's formatter gets finite numbers only. The
// loop then raises the exponent mark: 1e+20 becomes 1E+20.
std::string GeneralNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // General format, up to 15 significant digits, never the locale's decimal mark: 10 stays "10",
  // 2.5 stays "2.5", and an exponent is written with a capital E and at least two digits.
  std::string out = engine::GeneralNumberText(value, 15);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

}  // namespace

// The SDK's handlers: they may run on the SDK's thread, so they only note what happened.
struct RewardHandlers {
  static void Rewarded(const sdk::Reward& reward) {
    {
      // The reward is stored before the flag is set below, so a main thread that sees the flag
      // finds this reward or a newer one.
      std::lock_guard lock(AdMobRewardVideo::rewardMutex_);
      AdMobRewardVideo::lastReward_ = reward;
    }
    Debugger::Log("HandleRewardedAdRewarded event received for " + GeneralNumberText(reward.Amount) + " " + reward.Type);
    AdMobRewardVideo::Rewarded.store(true);
  }
  static void Closed() {
    Debugger::Log("HandleRewardedAdClosed event received");
    AdMobRewardVideo::Closed.store(true);
    // Detaching must come before the pre-load: PrecacheRewardVideo overwrites current_, and with
    // it the old ad and the tokens needed to remove its handlers.
    AdMobRewardVideo::UnSubscribeToEvents();
    AdMobRewardVideo::PrecacheRewardVideo();
  }
  static void Loaded() {
    Debugger::Log("HandleRewardedAdLoaded event received");
    AdMobRewardVideo::Loaded.store(true);
  }
  static void FailedToLoad(const std::string& message) {
    Debugger::Log("HandleRewardedAdFailedToLoad event received with message: " + message);
    AdMobRewardVideo::FailedToLoad.store(true);
  }
  static void Opening() {
    Debugger::Log("HandleRewardedAdOpening event received");
    AdMobRewardVideo::Opening.store(true);
  }
  static void FailedToShow(const std::string& message) {
    Debugger::Log("HandleRewardedAdFailedToShow event received with message: " + message);
    AdMobRewardVideo::FailedToShow.store(true);
  }
};

std::shared_ptr<sdk::RewardedAd> AdMobRewardVideo::rewardedAd() {
  std::lock_guard lock(adMutex_);
  return current_.ad;
}

std::string AdMobRewardVideo::rewardType() {
  std::lock_guard lock(rewardMutex_);
  return lastReward_.Type;
}

double AdMobRewardVideo::rewardAmount() {
  std::lock_guard lock(rewardMutex_);
  return lastReward_.Amount;
}

void AdMobRewardVideo::PrecacheRewardVideo() {
  // Has to be set before SubscribeToEvents runs below, which attaches nothing while this is false.
  adMobEnabled.store(AdMobWrapperClass::AdsEnabled());
  Debugger::Log("Precache Reward Video");
  const auto& sdk = AdMobWrapperClass::services().sdk;
  if (!sdk) return;
  // Asking first keeps GetAdId from returning an empty identifier that would then be used to
  // create an ad.
  if (!AdMobWrapperClass::HasAdId(AdType::RewardVideo, 0)) {
    engine::Log("AdMobRewardVideo: the ads settings have no rewarded video slot 0, no rewarded video");
    return;
  }
  // Held across creation, wiring and loading, so another thread calling rewardedAd() gets either
  // the previous ad or the fully wired new one. SubscribeToEvents takes the same lock again, which
  // the recursive mutex allows.
  std::lock_guard lock(adMutex_);
  current_ = Current{sdk->CreateRewardedAd(AdMobWrapperClass::GetAdId(AdType::RewardVideo, 0))};
  SubscribeToEvents();
  // Loading starts last, with the handlers already attached, so even an immediate result reaches
  // them.
  current_.ad->LoadAd(AdMobWrapperClass::CreateAdRequest());
}

// Call it once per ad: each Add stores its token over the previous one, and a lost token leaves a
// handler that UnSubscribeToEvents cannot remove.
void AdMobRewardVideo::SubscribeToEvents() {
  if (!adMobEnabled.load()) return;
  std::lock_guard lock(adMutex_);
  Current& c = current_;
  if (!c.ad) return;
  c.rewarded = c.ad->OnUserEarnedReward.Add(RewardHandlers::Rewarded);
  c.closed = c.ad->OnAdClosed.Add(RewardHandlers::Closed);
  c.loaded = c.ad->OnAdLoaded.Add(RewardHandlers::Loaded);
  c.failedToLoad = c.ad->OnAdFailedToLoad.Add(RewardHandlers::FailedToLoad);
  c.opening = c.ad->OnAdOpening.Add(RewardHandlers::Opening);
  c.failedToShow = c.ad->OnAdFailedToShow.Add(RewardHandlers::FailedToShow);
}

void AdMobRewardVideo::UnSubscribeToEvents() {
  if (!adMobEnabled.load()) return;
  std::lock_guard lock(adMutex_);
  Current& c = current_;
  if (!c.ad) return;
  c.ad->OnUserEarnedReward.Remove(c.rewarded);
  c.ad->OnAdClosed.Remove(c.closed);
  c.ad->OnAdLoaded.Remove(c.loaded);
  c.ad->OnAdFailedToLoad.Remove(c.failedToLoad);
  c.ad->OnAdOpening.Remove(c.opening);
  c.ad->OnAdFailedToShow.Remove(c.failedToShow);
}

bool AdMobRewardVideo::IsVideoLoaded() {
  // The copied pointer keeps the ad alive after the lock is released, even if the close handler
  // replaces current_ meanwhile.
  const auto ad = rewardedAd();
  return ad && ad->IsLoaded();
}

void AdMobRewardVideo::ShowRewardVideo() {
  if (!adMobEnabled.load()) return;
  const auto ad = rewardedAd();
  if (ad && ad->IsLoaded()) ad->Show();
}

// While ads are off the flags are left as they are, not cleared. When a reward and a close are
// both pending in one frame, the reward is raised first, so close listeners run after the reward
// has been handed out.
void AdMobRewardVideo::RaisePendingEvents() {
  if (!adMobEnabled.load()) return;
  // exchange: a flag the SDK sets again right after is kept for the next frame, never lost.
  if (FailedToLoad.exchange(false)) onAdFailedToLoad.Raise();
  if (Loaded.exchange(false)) onAdLoaded.Raise();
  if (Rewarded.exchange(false)) {
    sdk::Reward reward;
    {
      // Copies the reward and releases the lock before raising. rewardMutex_ is not recursive, so
      // a listener calling rewardType() or rewardAmount() under it would deadlock.
      std::lock_guard lock(rewardMutex_);
      reward = lastReward_;
    }
    onAdRewarded.Raise(reward.Type, reward.Amount);
  }
  if (Closed.exchange(false)) onAdClosed.Raise();
  if (Opening.exchange(false)) onAdOpening.Raise();
  if (FailedToShow.exchange(false)) onAdFailedToShow.Raise();
}

void AdMobRewardVideo::ResetStatics() {
  {
    std::lock_guard lock(adMutex_);
    // Must run before adMobEnabled is cleared below, because it returns without detaching when ads
    // are off, and before current_ is emptied, which discards the tokens.
    UnSubscribeToEvents();
    current_ = {};
  }
  {
    std::lock_guard lock(rewardMutex_);
    lastReward_ = {};
  }
  for (auto* flag : {&Rewarded, &Closed, &Loaded, &FailedToLoad, &Opening, &FailedToShow, &adMobEnabled})
    flag->store(false);
  onAdRewarded.Clear();
  onAdClosed.Clear();
  onAdLoaded.Clear();
  onAdFailedToLoad.Clear();
  onAdOpening.Clear();
  onAdFailedToShow.Clear();
}

void AdMobRewardVideo::Start() {
  // After every creation call of the scene, so the settings loader has had its turn.
  if (!AdMobWrapperClass::DataLoaded)
    engine::Log("AdMobRewardVideo: ads settings are not loaded, rewarded video is off");
}

void AdMobRewardVideo::Update(float) { RaisePendingEvents(); }

}  // namespace AdMobWrapper
