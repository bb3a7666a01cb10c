/*
 * Keeps one preloaded full-screen ad per slot and shows it by slot number or when a component's
 * object is activated. CreateSlots sizes the table and the show counters, a precache call fills
 * the slots, and showing an ad at once requests the slot's next one. Handlers pass the SDK's
 * events on to the run's listeners. The table's mutex guards the slots; methods here call each
 * other while holding it, so it must be recursive. The show counters are used without that lock.
 */
#include "AdMobWrapper/admob_interstitial.hpp"

#include <atomic>
#include <string>

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"

namespace AdMobWrapper {
namespace {

// The five SDK handlers. They run on the SDK's thread and raise the wrapper's events there, on
// the run that wired them.
void HandleOpening(AdsState& ads) {
  Debugger::Log(ads, "[Eng] Interstitial Ad is opening");
  ads.interstitial.onAdOpening.Raise();
}
void HandleLoaded(AdsState& ads) {
  Debugger::Log(ads, "[Eng] Interstitial Ad is loaded");
  ads.interstitial.onAdLoaded.Raise();
}
void HandleClosed(AdsState& ads) {
  Debugger::Log(ads, "[Eng] Interstitial Ad is closed");
  ads.interstitial.onAdClosed.Raise();
}
// A failed load or a player who left for the advertiser ends interstitials for the run.
void HandleFailedToLoad(AdsState& ads) {
  Debugger::Log(ads, "[Eng] Interstitial Ad is failed to load");
  ads.interstitial.onAdFailedToLoad.Raise();
  // Runs after the listeners have been told, and removes the very handler it is called from. With
  // ads enabled, the slots stay in the table but hold no ad, so later show calls return quietly
  // until something is precached again.
  AdMobInterstitial::UnsubscribeToEvents(ads);
}
void HandleLeavingApplication(AdsState& ads) {
  Debugger::Log(ads, "[Eng] Interstitial Ad is leaving application");
  ads.interstitial.onAdLeavingApplication.Raise();
  AdMobInterstitial::UnsubscribeToEvents(ads);
}

bool ValidSlot(int id, std::size_t count) { return id >= 0 && static_cast<std::size_t>(id) < count; }

void LogNoSlot(std::string_view where, int id, std::size_t count) {
  engine::Log("AdMobInterstitial." + std::string(where) + ": no interstitial slot " + std::to_string(id) + " (" +
              std::to_string(count) + " configured), nothing shown");
}

// The static side outside a component: says once per run that the settings never loaded.
bool SettingsLoadedForStaticSide(AdsState& ads) {
  if (ads.wrapper.DataLoaded) return true;
  // exchange hands back the old value, so only the first caller sees false and logs, even if two
  // threads arrive together.
  if (!ads.interstitial.warnedUnloaded.exchange(true))
    engine::Log("AdMobInterstitial: ads settings are not loaded, interstitials are off");
  return false;
}

// The caller holds the table's mutex. Removal needs the tokens stored with this ad, so the slot is
// cleared last; the empty slot keeps its place, and the ids of the others do not shift.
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

std::size_t AdMobInterstitial::Slots::size() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
}

// The shared pointer is copied under the lock, so the ad object outlives a release of its slot by
// another thread. An id out of range gives the same null as an empty slot.
std::shared_ptr<sdk::InterstitialAd> AdMobInterstitial::Slots::at(int id) const {
  std::lock_guard lock(mutex_);
  if (!ValidSlot(id, slots_.size())) return nullptr;
  return slots_[static_cast<std::size_t>(id)].ad;
}

AdMobInterstitial::Slots& AdMobInterstitial::InterstitialAds() { return AdsInUse().interstitial.InterstitialAds; }
std::vector<int>& AdMobInterstitial::InterstitialShowCounter() {
  return AdsInUse().interstitial.InterstitialShowCounter;
}
Listeners<>& AdMobInterstitial::onAdClosed() { return AdsInUse().interstitial.onAdClosed; }
Listeners<>& AdMobInterstitial::onAdLoaded() { return AdsInUse().interstitial.onAdLoaded; }
Listeners<>& AdMobInterstitial::onAdFailedToLoad() { return AdsInUse().interstitial.onAdFailedToLoad; }
Listeners<>& AdMobInterstitial::onAdOpening() { return AdsInUse().interstitial.onAdOpening; }
Listeners<>& AdMobInterstitial::onAdLeavingApplication() { return AdsInUse().interstitial.onAdLeavingApplication; }

// These forms look the run up at each call, so they need an engine in use on the calling thread;
// the SDK handlers go through the forms that take the run.
void AdMobInterstitial::CreateSlots(std::size_t slots) { CreateSlots(AdsInUse(), slots); }
void AdMobInterstitial::PrecacheInterstitials() { PrecacheInterstitials(AdsInUse()); }
void AdMobInterstitial::PrecacheInterstitialById(int Id) { PrecacheInterstitialById(AdsInUse(), Id); }
void AdMobInterstitial::ShowById(int Id) { ShowById(AdsInUse(), Id); }
void AdMobInterstitial::SubscribeToEvents(int Id) { SubscribeToEvents(AdsInUse(), Id); }
void AdMobInterstitial::UnsubscribeToEvent(int Id) { UnsubscribeToEvent(AdsInUse(), Id); }
void AdMobInterstitial::UnsubscribeToEvents() { UnsubscribeToEvents(AdsInUse()); }

// Sizes the table and the counters alike, so an id that fits one fits the other until ReleaseSlots
// clears the table alone. All show counts restart at 0.
void AdMobInterstitial::CreateSlots(AdsState& ads, std::size_t slots) {
  Slots& table = ads.interstitial.InterstitialAds;
  {
    std::lock_guard lock(table.mutex_);
    for (auto& slot : table.slots_)
      if (slot.ad) slot.ad->Destroy();
    table.slots_.assign(slots, {});
  }
  ads.interstitial.InterstitialShowCounter.assign(slots, 0);
}

// Expects slots without ads, as CreateSlots leaves them, because a slot's ad is replaced here
// without first being detached.
void AdMobInterstitial::PrecacheInterstitials(AdsState& ads) {
  const auto& sdk = ads.wrapper.services.sdk;
  if (!sdk) return;
  Slots& table = ads.interstitial.InterstitialAds;
  std::lock_guard lock(table.mutex_);
  for (std::size_t i = 0; i < table.slots_.size(); ++i) {
    const int id = static_cast<int>(i);
    // This local pointer keeps the ad object alive through LoadAd even if a failure reported
    // inside that call empties the slot.
    auto ad = sdk->CreateInterstitial(AdMobWrapperClass::GetAdId(ads, AdType::Interstitial, id));
    table.slots_[i].ad = ad;
    // Finds the ad through the slot, so the ad must be stored first. It comes before LoadAd so
    // that a quick result finds the handlers attached.
    SubscribeToEvents(ads, id);
    ad->LoadAd(AdMobWrapperClass::CreateAdRequest(ads));
  }
}

void AdMobInterstitial::PrecacheInterstitialById(AdsState& ads, int Id) {
  const auto& sdk = ads.wrapper.services.sdk;
  Slots& table = ads.interstitial.InterstitialAds;
  // Held throughout, so a failure reported meanwhile releases the new ad too.
  std::lock_guard lock(table.mutex_);
  if (!ValidSlot(Id, table.slots_.size())) {
    LogNoSlot("PrecacheInterstitialById", Id, table.slots_.size());
    return;
  }
  // With ads enabled, this lets go of the old ad while the slot still has its tokens. If there is
  // no SDK, the slot then stays empty.
  UnsubscribeToEvent(ads, Id);
  if (!sdk) return;
  auto ad = sdk->CreateInterstitial(AdMobWrapperClass::GetAdId(ads, AdType::Interstitial, Id));
  table.slots_[static_cast<std::size_t>(Id)].ad = ad;
  SubscribeToEvents(ads, Id);
  ad->LoadAd(AdMobWrapperClass::CreateAdRequest(ads));
}

// Leaves the show counter alone, unlike the component's path. An ad that is absent or not yet
// loaded is skipped, and no new load is started for it.
void AdMobInterstitial::ShowById(AdsState& ads, int Id) {
  if (!SettingsLoadedForStaticSide(ads) || !AdMobWrapperClass::AdsEnabled(ads)) return;
  Slots& table = ads.interstitial.InterstitialAds;
  // One lock spans the loaded check, the show and the replacement, so a failure handler on the
  // SDK's thread cannot empty the slot in between.
  std::lock_guard lock(table.mutex_);
  if (!ValidSlot(Id, table.slots_.size())) {
    LogNoSlot("ShowById", Id, table.slots_.size());
    return;
  }
  const auto ad = table.slots_[static_cast<std::size_t>(Id)].ad;
  if (!ad || !ad->IsLoaded()) return;
  ad->Show();
  PrecacheInterstitialById(ads, Id);
}

// Each successful call overwrites the slot's tokens, so subscribe once per ad: handlers from an
// earlier call could no longer be removed.
void AdMobInterstitial::SubscribeToEvents(AdsState& ads, int Id) {
  if (!AdMobWrapperClass::AdsEnabled(ads)) {
    Debugger::Log(ads, "[ENG][SubscribeToEvent buy ID] AdMobData is disabled");
    return;
  }
  Debugger::Log(ads, "[ENG][SubscribeToEvent buy ID] AdMobData is enabled");
  Slots& table = ads.interstitial.InterstitialAds;
  std::lock_guard lock(table.mutex_);
  if (!ValidSlot(Id, table.slots_.size())) return;
  Slots::Slot& slot = table.slots_[static_cast<std::size_t>(Id)];
  if (!slot.ad) return;
  // The handlers hold this run: the SDK's thread has no engine in use to find it by.
  AdsState* run = &ads;
  slot.opening = slot.ad->OnAdOpening.Add([run] { HandleOpening(*run); });
  slot.loaded = slot.ad->OnAdLoaded.Add([run] { HandleLoaded(*run); });
  slot.closed = slot.ad->OnAdClosed.Add([run] { HandleClosed(*run); });
  slot.failed = slot.ad->OnAdFailedToLoad.Add([run](const std::string&) { HandleFailedToLoad(*run); });
  slot.leaving = slot.ad->OnAdLeavingApplication.Add([run] { HandleLeavingApplication(*run); });
}

void AdMobInterstitial::UnsubscribeToEvent(AdsState& ads, int Id) {
  if (!AdMobWrapperClass::AdsEnabled(ads)) {
    Debugger::Log(ads, "[ENG][UnsubscribeToEvent buy ID] AdMobData is disabled");
    return;
  }
  Debugger::Log(ads, "[ENG][UnsubscribeToEvent buy ID] AdMobData is enabled");
  Slots& table = ads.interstitial.InterstitialAds;
  std::lock_guard lock(table.mutex_);
  if (!ValidSlot(Id, table.slots_.size())) return;
  DetachAndRelease(table.slots_[static_cast<std::size_t>(Id)]);
}

void AdMobInterstitial::UnsubscribeToEvents(AdsState& ads) {
  if (!AdMobWrapperClass::AdsEnabled(ads)) {
    Debugger::Log(ads, "[ENG][UnsubscribeToEvents] AdMobData is disabled");
    return;
  }
  Debugger::Log(ads, "[ENG][UnsubscribeToEvents] AdMobData is enabled");
  Slots& table = ads.interstitial.InterstitialAds;
  std::lock_guard lock(table.mutex_);
  for (auto& slot : table.slots_) DetachAndRelease(slot);
}

// Works whether or not ads are enabled, unlike UnsubscribeToEvents, and drops the slots as well.
// The counters keep their size, so a component may still pass SlotUsable, but it then gets null
// from Slots::at and shows nothing.
void AdMobInterstitial::ReleaseSlots(AdsState& ads) {
  Slots& table = ads.interstitial.InterstitialAds;
  std::lock_guard lock(table.mutex_);
  for (auto& slot : table.slots_) DetachAndRelease(slot);
  table.slots_.clear();
}

// ---- component side ----

AdsState& AdMobInterstitial::Ads() const { return AdsOf(*this); }

void AdMobInterstitial::OnEnable() {
  AdsState& ads = Ads();
  if (!ads.wrapper.DataLoaded) {
    // This flag is the component's own, so each one logs once, while the static side logs once per
    // run.
    if (!warnedUnloaded_) {
      warnedUnloaded_ = true;
      engine::Log("AdMobInterstitial: ads settings are not loaded, this interstitial is off");
    }
    return;
  }
  if (AdMobWrapperClass::AdsEnabled(ads)) SwitchState();
}

// Tests the counters rather than the ad table, which guards the counter lookups in the methods
// below. The log names SwitchState whichever method asked.
bool AdMobInterstitial::SlotUsable() const {
  const int n = static_cast<int>(interstitialNumber);
  const std::vector<int>& counters = Ads().interstitial.InterstitialShowCounter;
  if (ValidSlot(n, counters.size())) return true;
  LogNoSlot("SwitchState", n, counters.size());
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

// The count belongs to the slot, so components with the same slot share the single time.
// ShowInterstitial counts before it looks for a loaded ad, so an attempt with none ready also
// takes the count from 0 to 1.
void AdMobInterstitial::ShowInterstitialSingleTime() {
  if (!SlotUsable()) return;
  if (Ads().interstitial.InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)] <= 0)
    ShowInterstitial();
}

void AdMobInterstitial::ShowInterstitialByInterval() {
  if (!SlotUsable()) return;
  if (interval < 1) {
    // "Every 0th time" means nothing; refuse rather than divide by zero.
    engine::Log("AdMobInterstitial: interval " + std::to_string(interval) +
                " is not a valid show interval (at least 1), nothing shown");
    return;
  }
  // With interval 3, count 0 goes to ShowInterstitial and becomes 1, counts 1 and 2 are only
  // raised, and count 3 tries again: calls 1, 4 and 7 may show an ad. Interval 1 tries every time.
  // Either branch adds exactly one.
  if (Ads().interstitial.InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)] % interval != 0)
    IncrementShowCount();
  else
    ShowInterstitial();
}

void AdMobInterstitial::ShowInterstitial() {
  if (!SlotUsable()) return;
  IncrementShowCount();
  const int n = static_cast<int>(interstitialNumber);
  AdsState& ads = Ads();
  Slots& table = ads.interstitial.InterstitialAds;
  // Slots::at locks again inside this lock; the outer one keeps the slot unchanged from the lookup
  // to the replacement.
  std::lock_guard lock(table.mutex_);
  const auto ad = table.at(n);
  if (!ad || !ad->IsLoaded()) return;
  ad->Show();
  PrecacheInterstitialById(ads, n);
}

void AdMobInterstitial::IncrementShowCount() {
  if (SlotUsable()) ++Ads().interstitial.InterstitialShowCounter[static_cast<std::size_t>(interstitialNumber)];
}

}  // namespace AdMobWrapper
