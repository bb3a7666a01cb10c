/*
 * Keeps one preloaded interstitial per configured slot and shows it on request or when a component
 * is enabled. CreateSlots has to run first; PrecacheInterstitials then fills the slots, and each
 * show of a loaded ad refills its slot through PrecacheInterstitialById. The static slots are
 * shared by the components and the SDK's handlers, so each access holds their mutex, which must be
 * recursive because these methods call one another while holding it. The show counters sit outside
 * that lock and decide whether a component's turn shows an ad.
 */
#include "AdMobWrapper/admob_interstitial.hpp"

#include <atomic>
#include <string>

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"

namespace AdMobWrapper {
namespace {

// The five SDK handlers. They run on the SDK's thread and raise the wrapper's events there.
void HandleOpening() {
  Debugger::Log("[Eng] Interstitial Ad is opening");
  AdMobInterstitial::onAdOpening.Raise();
}
void HandleLoaded() {
  Debugger::Log("[Eng] Interstitial Ad is loaded");
  AdMobInterstitial::onAdLoaded.Raise();
}
void HandleClosed() {
  Debugger::Log("[Eng] Interstitial Ad is closed");
  AdMobInterstitial::onAdClosed.Raise();
}
// A failed load or a player who left for the advertiser ends interstitials for the run.
void HandleFailedToLoad(const std::string&) {
  Debugger::Log("[Eng] Interstitial Ad is failed to load");
  AdMobInterstitial::onAdFailedToLoad.Raise();
  // The handler is not told which ad failed, so all slots are emptied; a later show finds null and
  // returns until a slot is precached again.
  AdMobInterstitial::UnsubscribeToEvents();
}
void HandleLeavingApplication() {
  Debugger::Log("[Eng] Interstitial Ad is leaving application");
  AdMobInterstitial::onAdLeavingApplication.Raise();
  AdMobInterstitial::UnsubscribeToEvents();
}

bool ValidSlot(int id, std::size_t count) { return id >= 0 && static_cast<std::size_t>(id) < count; }

void LogNoSlot(std::string_view where, int id, std::size_t count) {
  engine::Log("AdMobInterstitial." + std::string(where) + ": no interstitial slot " + std::to_string(id) + " (" +
              std::to_string(count) + " configured), nothing shown");
}

std::atomic<bool> g_warnedUnloaded{false};

// The static side outside a component: says once per run that the settings never loaded.
bool SettingsLoadedForStaticSide() {
  if (AdMobWrapperClass::DataLoaded) return true;
  // The exchange reads and sets the flag in one step, so of several threads only the first logs;
  // ResetStatics arms it again.
  if (!g_warnedUnloaded.exchange(true))
    engine::Log("AdMobInterstitial: ads settings are not loaded, interstitials are off");
  return false;
}

}  // namespace

std::size_t AdMobInterstitial::Slots::size() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
}

// Returns a shared reference taken under the lock, so the ad object outlives a slot that another
// thread empties right afterwards.
std::shared_ptr<sdk::InterstitialAd> AdMobInterstitial::Slots::at(int id) const {
  std::lock_guard lock(mutex_);
  if (!ValidSlot(id, slots_.size())) return nullptr;
  return slots_[static_cast<std::size_t>(id)].ad;
}

void AdMobInterstitial::CreateSlots(std::size_t slots) {
  {
    std::lock_guard lock(InterstitialAds.mutex_);
    for (auto& slot : InterstitialAds.slots_)
      if (slot.ad) slot.ad->Destroy();
    InterstitialAds.slots_.assign(slots, {});
  }
  // Both lists must have the same length, as SlotUsable checks an id against the counters alone.
  // With 2 slots, ids 0 and 1 pass and 2 is refused.
  InterstitialShowCounter.assign(slots, 0);
}

void AdMobInterstitial::PrecacheInterstitials() {
  const auto& sdk = AdMobWrapperClass::services().sdk;
  if (!sdk) return;
  std::lock_guard lock(InterstitialAds.mutex_);
  for (std::size_t i = 0; i < InterstitialAds.slots_.size(); ++i) {
    const int id = static_cast<int>(i);
    auto ad = sdk->CreateInterstitial(AdMobWrapperClass::GetAdId(AdType::Interstitial, id));
    // The ad goes into its slot before SubscribeToEvents, which looks it up there, and the
    // handlers are on before LoadAd can report a result.
    InterstitialAds.slots_[i].ad = ad;
    SubscribeToEvents(id);
    ad->LoadAd(AdMobWrapperClass::CreateAdRequest());
  }
}

void AdMobInterstitial::PrecacheInterstitialById(int Id) {
  const auto& sdk = AdMobWrapperClass::services().sdk;
  // Held throughout, so a failure reported meanwhile releases the new ad too.
  std::lock_guard lock(InterstitialAds.mutex_);
  if (!ValidSlot(Id, InterstitialAds.slots_.size())) {
    LogNoSlot("PrecacheInterstitialById", Id, InterstitialAds.slots_.size());
    return;
  }
  UnsubscribeToEvent(Id);
  // With ads enabled, the old ad is already released here, so a missing SDK leaves the slot empty.
  if (!sdk) return;
  auto ad = sdk->CreateInterstitial(AdMobWrapperClass::GetAdId(AdType::Interstitial, Id));
  InterstitialAds.slots_[static_cast<std::size_t>(Id)].ad = ad;
  SubscribeToEvents(Id);
  ad->LoadAd(AdMobWrapperClass::CreateAdRequest());
}

void AdMobInterstitial::ShowById(int Id) {
  if (!SettingsLoadedForStaticSide() || !AdMobWrapperClass::AdsEnabled()) return;
  std::lock_guard lock(InterstitialAds.mutex_);
  if (!ValidSlot(Id, InterstitialAds.slots_.size())) {
    LogNoSlot("ShowById", Id, InterstitialAds.slots_.size());
    return;
  }
  // The local copy keeps the ad alive if an event raised during Show empties the slot.
  const auto ad = InterstitialAds.slots_[static_cast<std::size_t>(Id)].ad;
  if (!ad || !ad->IsLoaded()) return;
  ad->Show();
  PrecacheInterstitialById(Id);
}

void AdMobInterstitial::SubscribeToEvents(int Id) {
  if (!AdMobWrapperClass::AdsEnabled()) {
    Debugger::Log("[ENG][SubscribeToEvent buy ID] AdMobData is disabled");
    return;
  }
  Debugger::Log("[ENG][SubscribeToEvent buy ID] AdMobData is enabled");
  std::lock_guard lock(InterstitialAds.mutex_);
  if (!ValidSlot(Id, InterstitialAds.slots_.size())) return;
  Slots::Slot& slot = InterstitialAds.slots_[static_cast<std::size_t>(Id)];
  if (!slot.ad) return;
  // The tokens stay with the ad in its slot, as DetachAndRelease needs exactly these to remove the
  // handlers. Subscribing the same ad twice would overwrite them, so callers install a fresh ad
  // first.
  slot.opening = slot.ad->OnAdOpening.Add(HandleOpening);
  slot.loaded = slot.ad->OnAdLoaded.Add(HandleLoaded);
  slot.closed = slot.ad->OnAdClosed.Add(HandleClosed);
  slot.failed = slot.ad->OnAdFailedToLoad.Add(HandleFailedToLoad);
  slot.leaving = slot.ad->OnAdLeavingApplication.Add(HandleLeavingApplication);
}

namespace {
// The caller must hold the slots' mutex. Handlers come off before Destroy, so an event it may
// raise finds none of them, and the final reset clears ad and tokens together, which makes a
// second call a no-op.
void DetachAndRelease(AdMobInterstitial::Slots::Slot& slot) {
  if (!slot.ad) return;
  slot.ad->OnAdOpening.Remove(slot.opening);
  slot.ad->OnAdLoaded.Remove(slot.loaded);
  slot.ad->OnAdClosed.Remove(slot.closed);
  slot.ad->OnAdFailedToLoad.Remove(slot.failed);
  slot.ad->OnAdLeavingApplication.Remove(slot.leaving);
  slot.ad->Destroy();
  slot = {};
}
}  // namespace

void AdMobInterstitial::UnsubscribeToEvent(int Id) {
  if (!AdMobWrapperClass::AdsEnabled()) {
    Debugger::Log("[ENG][UnsubscribeToEvent buy ID] AdMobData is disabled");
    return;
  }
  Debugger::Log("[ENG][UnsubscribeToEvent buy ID] AdMobData is enabled");
  std::lock_guard lock(InterstitialAds.mutex_);
  if (!ValidSlot(Id, InterstitialAds.slots_.size())) return;
  DetachAndRelease(InterstitialAds.slots_[static_cast<std::size_t>(Id)]);
}

void AdMobInterstitial::UnsubscribeToEvents() {
  if (!AdMobWrapperClass::AdsEnabled()) {
    Debugger::Log("[ENG][UnsubscribeToEvents] AdMobData is disabled");
    return;
  }
  Debugger::Log("[ENG][UnsubscribeToEvents] AdMobData is enabled");
  std::lock_guard lock(InterstitialAds.mutex_);
  for (auto& slot : InterstitialAds.slots_) DetachAndRelease(slot);
}

// Releases without asking AdsEnabled, unlike UnsubscribeToEvents, so the slots are emptied even
// after ads were switched off. Until CreateSlots runs again no id is valid.
void AdMobInterstitial::ResetStatics() {
  {
    std::lock_guard lock(InterstitialAds.mutex_);
    for (auto& slot : InterstitialAds.slots_) DetachAndRelease(slot);
    InterstitialAds.slots_.clear();
  }
  InterstitialShowCounter.clear();
  onAdClosed.Clear();
  onAdLoaded.Clear();
  onAdFailedToLoad.Clear();
  onAdOpening.Clear();
  onAdLeavingApplication.Clear();
  g_warnedUnloaded = false;
}

// ---- component side ----

void AdMobInterstitial::OnEnable() {
  if (!AdMobWrapperClass::DataLoaded) {
    if (!warnedUnloaded_) {
      warnedUnloaded_ = true;
      engine::Log("AdMobInterstitial: ads settings are not loaded, this interstitial is off");
    }
    return;
  }
  if (AdMobWrapperClass::AdsEnabled()) SwitchState();
}

bool AdMobInterstitial::SlotUsable() const {
  const int n = static_cast<int>(interstitialNumber);
  if (ValidSlot(n, InterstitialShowCounter.size())) return true;
  LogNoSlot("SwitchState", n, InterstitialShowCounter.size());
  return false;
}

void AdMobInterstitial::SwitchState() {
  if (!SlotUsable()) return;
  switch (frequency) {
    case ShowFrequency::Always: ShowInterstitial(); break;
    case ShowFrequency::SingleTime: ShowInterstitialSingleTime(); break;
    case ShowFrequency::SpecifiedIntervals: ShowInterstitialByInterval(); break;
    default: break;
  }
}

void AdMobInterstitial::ShowInterstitialAlways() {
  if (SlotUsable()) ShowInterstitial();
}

void AdMobInterstitial::ShowInterstitialSingleTime() {
  if (!SlotUsable()) return;
  if (InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)] <= 0) ShowInterstitial();
}

void AdMobInterstitial::ShowInterstitialByInterval() {
  if (!SlotUsable()) return;
  if (interval < 1) {
    // "Every 0th time" means nothing; refuse rather than divide by zero.
    engine::Log("AdMobInterstitial: interval " + std::to_string(interval) +
                " is not a valid show interval (at least 1), nothing shown");
    return;
  }
  // The first turn of each interval shows. With interval 3, count 0 shows and becomes 1, counts 1
  // and 2 only advance, and count 3 shows again: turns 1, 4 and 7. Both branches add one,
  // ShowInterstitial doing so itself.
  if (InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)] % interval != 0)
    IncrementShowCount();
  else
    ShowInterstitial();
}

void AdMobInterstitial::ShowInterstitial() {
  if (!SlotUsable()) return;
  // Counted before the ad is looked up, so a turn with no loaded ad also uses up a count, which
  // the single-time and interval checks both see.
  IncrementShowCount();
  const int n = static_cast<int>(interstitialNumber);
  // Held from the look-up to the refill, so a failure handler on the SDK's thread cannot empty the
  // slot between IsLoaded and Show.
  std::lock_guard lock(InterstitialAds.mutex_);
  const auto ad = InterstitialAds.at(n);
  if (!ad || !ad->IsLoaded()) return;
  ad->Show();
  PrecacheInterstitialById(n);
}

void AdMobInterstitial::IncrementShowCount() {
  if (SlotUsable()) ++InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)];
}

}  // namespace AdMobWrapper
