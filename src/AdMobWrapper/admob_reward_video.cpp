/*
 * Keeps one rewarded ad in the run's AdsState moving through a cycle: create, attach handlers,
 * load, show, close, create again. PrecacheRewardVideo starts a turn, and the close handler starts
 * the next one itself, without waiting for a frame. What the SDK reports crosses to the main
 * thread as atomic flags plus the last reward, which Update drains through RaisePendingEvents into
 * the listeners. One lock guards the ad with its handler tokens, a second one the reward. Most
 * operations do nothing until a pre-load has stored that ads are enabled.
 */
#include "AdMobWrapper/admob_reward_video.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"

namespace AdMobWrapper {

namespace {

std::string GeneralNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // General format, up to 15 significant digits, never the locale's decimal mark: 10 stays "10",
  // 2.5 stays "2.5", and an exponent is written with a capital E and at least two digits.
  std::string out = engine::GeneralNumberText(value, 15);
  // NaN and the infinities have returned above, so a lowercase e here can only be an exponent
  // mark: 1e+20 becomes 1E+20.
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

}  // namespace

// The SDK's handlers: they may run on the SDK's thread, so they only note what happened, in the
// run that wired them (that thread has no engine in use to find it by).
struct RewardHandlers {
  static void Rewarded(AdsState& ads, const sdk::Reward& reward) {
    AdMobRewardVideo::State& r = ads.reward;
    {
      // The reward is stored before the flag is set, so a main thread that finds the flag also
      // finds this reward or a newer one. Two rewards within one frame give one event, carrying
      // the later values.
      std::lock_guard lock(r.rewardMutex_);
      r.lastReward_ = reward;
    }
    Debugger::Log(ads, "HandleRewardedAdRewarded event received for " + GeneralNumberText(reward.Amount) + " " + reward.Type);
    r.Rewarded.store(true);
  }
  // The flag goes up first, so listeners still hear of this close after the ad is replaced.
  // Detaching must come before the pre-load, which overwrites the tokens needed to remove the old
  // handlers.
  static void Closed(AdsState& ads) {
    Debugger::Log(ads, "HandleRewardedAdClosed event received");
    ads.reward.Closed.store(true);
    AdMobRewardVideo::UnSubscribeToEvents(ads);
    AdMobRewardVideo::PrecacheRewardVideo(ads);
  }
  static void Loaded(AdsState& ads) {
    Debugger::Log(ads, "HandleRewardedAdLoaded event received");
    ads.reward.Loaded.store(true);
  }
  // The message goes only to the log; the flag carries no text, so listeners learn that a load
  // failed but not why.
  static void FailedToLoad(AdsState& ads, const std::string& message) {
    Debugger::Log(ads, "HandleRewardedAdFailedToLoad event received with message: " + message);
    ads.reward.FailedToLoad.store(true);
  }
  static void Opening(AdsState& ads) {
    Debugger::Log(ads, "HandleRewardedAdOpening event received");
    ads.reward.Opening.store(true);
  }
  static void FailedToShow(AdsState& ads, const std::string& message) {
    Debugger::Log(ads, "HandleRewardedAdFailedToShow event received with message: " + message);
    ads.reward.FailedToShow.store(true);
  }
};

Listeners<std::string, double>& AdMobRewardVideo::onAdRewarded() { return AdsInUse().reward.onAdRewarded; }
Listeners<>& AdMobRewardVideo::onAdClosed() { return AdsInUse().reward.onAdClosed; }
Listeners<>& AdMobRewardVideo::onAdLoaded() { return AdsInUse().reward.onAdLoaded; }
Listeners<>& AdMobRewardVideo::onAdFailedToLoad() { return AdsInUse().reward.onAdFailedToLoad; }
Listeners<>& AdMobRewardVideo::onAdOpening() { return AdsInUse().reward.onAdOpening; }
Listeners<>& AdMobRewardVideo::onAdFailedToShow() { return AdsInUse().reward.onAdFailedToShow; }
std::atomic<bool>& AdMobRewardVideo::Rewarded() { return AdsInUse().reward.Rewarded; }
std::atomic<bool>& AdMobRewardVideo::Closed() { return AdsInUse().reward.Closed; }
std::atomic<bool>& AdMobRewardVideo::Loaded() { return AdsInUse().reward.Loaded; }
std::atomic<bool>& AdMobRewardVideo::FailedToLoad() { return AdsInUse().reward.FailedToLoad; }
std::atomic<bool>& AdMobRewardVideo::Opening() { return AdsInUse().reward.Opening; }
std::atomic<bool>& AdMobRewardVideo::FailedToShow() { return AdsInUse().reward.FailedToShow; }
std::atomic<bool>& AdMobRewardVideo::adMobEnabled() { return AdsInUse().reward.adMobEnabled; }

std::shared_ptr<sdk::RewardedAd> AdMobRewardVideo::rewardedAd() { return rewardedAd(AdsInUse()); }
// Returns a shared reference taken under the lock, so the caller's ad stays alive even if the
// close handler swaps in a new one meanwhile.
std::shared_ptr<sdk::RewardedAd> AdMobRewardVideo::rewardedAd(AdsState& ads) {
  std::lock_guard lock(ads.reward.adMutex_);
  return ads.reward.current_.ad;
}

// Copies the string under the lock, because the SDK's thread may be writing a new reward.
std::string AdMobRewardVideo::rewardType() {
  State& r = AdsInUse().reward;
  std::lock_guard lock(r.rewardMutex_);
  return r.lastReward_.Type;
}

// Locks separately from rewardType, so the two calls can straddle a new reward; onAdRewarded
// delivers type and amount as a matching pair.
double AdMobRewardVideo::rewardAmount() {
  State& r = AdsInUse().reward;
  std::lock_guard lock(r.rewardMutex_);
  return r.lastReward_.Amount;
}

void AdMobRewardVideo::PrecacheRewardVideo() { PrecacheRewardVideo(AdsInUse()); }
void AdMobRewardVideo::SubscribeToEvents() { SubscribeToEvents(AdsInUse()); }
void AdMobRewardVideo::UnSubscribeToEvents() { UnSubscribeToEvents(AdsInUse()); }
bool AdMobRewardVideo::IsVideoLoaded() { return IsVideoLoaded(AdsInUse()); }
void AdMobRewardVideo::ShowRewardVideo() { ShowRewardVideo(AdsInUse()); }
void AdMobRewardVideo::RaisePendingEvents() { RaisePendingEvents(AdsInUse()); }

void AdMobRewardVideo::PrecacheRewardVideo(AdsState& ads) {
  State& r = ads.reward;
  // Refreshed before anything else because SubscribeToEvents reads it below; it is updated even
  // when there is no SDK or no slot and the method returns early.
  r.adMobEnabled.store(AdMobWrapperClass::AdsEnabled(ads));
  Debugger::Log(ads, "Precache Reward Video");
  const auto& sdk = ads.wrapper.services.sdk;
  if (!sdk) return;
  if (!AdMobWrapperClass::HasAdId(ads, AdType::RewardVideo, 0)) {
    engine::Log("AdMobRewardVideo: the ads settings have no rewarded video slot 0, no rewarded video");
    return;
  }
  // Held through creation, wiring and loading, so no other thread sees a half-wired ad.
  // SubscribeToEvents takes the same lock again, which the recursive mutex allows.
  std::lock_guard lock(r.adMutex_);
  r.current_ = Current{sdk->CreateRewardedAd(AdMobWrapperClass::GetAdId(ads, AdType::RewardVideo, 0))};
  // Handlers go on before LoadAd, otherwise a quick load result could arrive with no one attached.
  SubscribeToEvents(ads);
  r.current_.ad->LoadAd(AdMobWrapperClass::CreateAdRequest(ads));
}

void AdMobRewardVideo::SubscribeToEvents(AdsState& ads) {
  State& r = ads.reward;
  if (!r.adMobEnabled.load()) return;
  std::lock_guard lock(r.adMutex_);
  Current& c = r.current_;
  if (!c.ad) return;
  // The handlers keep a plain pointer to the run, so the run must outlive them; Release detaches
  // them at its end.
  AdsState* run = &ads;
  c.rewarded = c.ad->OnUserEarnedReward.Add([run](const sdk::Reward& reward) { RewardHandlers::Rewarded(*run, reward); });
  c.closed = c.ad->OnAdClosed.Add([run] { RewardHandlers::Closed(*run); });
  c.loaded = c.ad->OnAdLoaded.Add([run] { RewardHandlers::Loaded(*run); });
  c.failedToLoad = c.ad->OnAdFailedToLoad.Add([run](const std::string& m) { RewardHandlers::FailedToLoad(*run, m); });
  c.opening = c.ad->OnAdOpening.Add([run] { RewardHandlers::Opening(*run); });
  c.failedToShow = c.ad->OnAdFailedToShow.Add([run](const std::string& m) { RewardHandlers::FailedToShow(*run, m); });
}

namespace {
// Callers hold adMutex_. Each token must go back to the event that issued it; the ad and the token
// values are left as they were.
void Detach(AdMobRewardVideo::Current& c) {
  if (!c.ad) return;
  c.ad->OnUserEarnedReward.Remove(c.rewarded);
  c.ad->OnAdClosed.Remove(c.closed);
  c.ad->OnAdLoaded.Remove(c.loaded);
  c.ad->OnAdFailedToLoad.Remove(c.failedToLoad);
  c.ad->OnAdOpening.Remove(c.opening);
  c.ad->OnAdFailedToShow.Remove(c.failedToShow);
}
}  // namespace

void AdMobRewardVideo::UnSubscribeToEvents(AdsState& ads) {
  State& r = ads.reward;
  if (!r.adMobEnabled.load()) return;
  std::lock_guard lock(r.adMutex_);
  Detach(r.current_);
}

// Unlike UnSubscribeToEvents, this ignores adMobEnabled, so the ad goes even when ads are off. A
// second call finds no ad and changes nothing.
void AdMobRewardVideo::Release(AdsState& ads) {
  State& r = ads.reward;
  std::lock_guard lock(r.adMutex_);
  Detach(r.current_);
  r.current_ = {};
}

bool AdMobRewardVideo::IsVideoLoaded(AdsState& ads) {
  const auto ad = rewardedAd(ads);
  return ad && ad->IsLoaded();
}

void AdMobRewardVideo::ShowRewardVideo(AdsState& ads) {
  if (!ads.reward.adMobEnabled.load()) return;
  // The local reference keeps the ad alive through Show, and the lock is already free by then, so
  // handlers on another thread are not held up by it.
  const auto ad = rewardedAd(ads);
  if (ad && ad->IsLoaded()) ad->Show();
}

void AdMobRewardVideo::RaisePendingEvents(AdsState& ads) {
  State& r = ads.reward;
  // With ads off the flags are left set, not cleared; they are raised by a later call once ads are
  // on.
  if (!r.adMobEnabled.load()) return;
  // exchange: a flag the SDK sets again right after is kept for the next frame, never lost.
  if (r.FailedToLoad.exchange(false)) r.onAdFailedToLoad.Raise();
  if (r.Loaded.exchange(false)) r.onAdLoaded.Raise();
  if (r.Rewarded.exchange(false)) {
    sdk::Reward reward;
    {
      // Copied out so that the lock is free while listeners run: one that calls rewardType or
      // rewardAmount would otherwise lock this non-recursive mutex twice on one thread.
      std::lock_guard lock(r.rewardMutex_);
      reward = r.lastReward_;
    }
    r.onAdRewarded.Raise(reward.Type, reward.Amount);
  }
  // The order is fixed, not the order of arrival. A reward and a close in the same frame reach
  // listeners reward first, while an ad opened and closed between two frames raises closed before
  // opening.
  if (r.Closed.exchange(false)) r.onAdClosed.Raise();
  if (r.Opening.exchange(false)) r.onAdOpening.Raise();
  if (r.FailedToShow.exchange(false)) r.onAdFailedToShow.Raise();
}

AdsState& AdMobRewardVideo::Ads() const { return AdsOf(*this); }

// Only reports. What keeps the video off is adMobEnabled, which starts false and is set by a
// pre-load.
void AdMobRewardVideo::Start() {
  // After every creation call of the scene, so the settings loader has had its turn.
  if (!Ads().wrapper.DataLoaded)
    engine::Log("AdMobRewardVideo: ads settings are not loaded, rewarded video is off");
}

void AdMobRewardVideo::Update(float) { RaisePendingEvents(Ads()); }

}  // namespace AdMobWrapper
