/*
 * Ties one banner to the time its scene object is active. OnEnable leads to ShowBanner, which asks
 * the SDK for a banner, attaches logging handlers, then loads and shows it; OnDisable, OnDestroy
 * and SetEnabled(false) lead back through RemoveEvents to its release. bannerView is the shared
 * state, and null there means there is nothing to detach or release. The stored tokens belong to
 * the banner held there, so the two must change together.
 */
#include "AdMobWrapper/admob_banner.hpp"

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/ads_state.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"

namespace AdMobWrapper {
namespace {
// They may run on the SDK's thread, so they log through the run that wired them.
void HandleAdLoaded(const AdsState& ads) { Debugger::Log(ads, "HandleBannerAdLoaded event received"); }
void HandleAdFailedToLoad(const AdsState& ads, const std::string& message) {
  Debugger::Log(ads, "HandleBannerFailedToReceiveAd event received with message: " + message);
}
void HandleAdOpened(const AdsState& ads) { Debugger::Log(ads, "HandleBannerAdOpened event received"); }
void HandleAdClosed(const AdsState& ads) { Debugger::Log(ads, "HandleBannerAdClosed event received"); }
void HandleAdLeavingApplication(const AdsState& ads) {
  Debugger::Log(ads, "HandleBannerAdLeavingApplication event received");
}
}  // namespace

// The tokens and the unloaded warning start afresh too: a token is of use only on the banner that
// issued it, and the copy logs its own warning.
AdMobBanner::AdMobBanner(const AdMobBanner& o)
    : ComponentT<AdMobBanner>(o),
      bannerNumber(o.bannerNumber),
      Size(o.Size),
      adPosition(o.adPosition),
      CustomPositionOn(o.CustomPositionOn),
      CustomPosition(o.CustomPosition),
      enabled_(o.enabled_) {}

sdk::AdSize AdMobBanner::ToAdSize(BannerSize size) {
  switch (size) {
    case BannerSize::Banner: return sdk::AdSize::Banner;
    case BannerSize::MediumRectangle: return sdk::AdSize::MediumRectangle;
    case BannerSize::IABBanner: return sdk::AdSize::IABBanner;
    case BannerSize::Leaderboard: return sdk::AdSize::Leaderboard;
    case BannerSize::SmartBanner: return sdk::AdSize::SmartBanner;
  }
  // Reached only by a number outside the cases above, such as one cast from data.
  return sdk::AdSize::Banner;
}

void AdMobBanner::OnEnable() {
  if (!enabled_) return;
  const AdsState& ads = AdsOf(*this);
  if (!ads.wrapper.DataLoaded) {
    if (!warnedUnloaded_) {
      warnedUnloaded_ = true;
      engine::Log("AdMobBanner: ads settings are not loaded, this banner is off");
    }
    return;
  }
  if (AdMobWrapperClass::AdsEnabled(ads)) ShowBanner();
}

void AdMobBanner::OnDisable() {
  if (enabled_) Deactivate(/*hide=*/true);
}

void AdMobBanner::OnDestroy() {
  // A scene that ends takes no banner with it onto the next one.
  if (bannerView) RemoveEvents();
}

void AdMobBanner::SetEnabled(bool on) {
  if (on == enabled_) return;
  // Set before OnEnable runs, which returns at once while the flag is off.
  enabled_ = on;
  engine::GameObject* o = gameObject();
  // On an inactive object, or before the scene has begun, only the flag changes; the next OnEnable
  // reads it.
  const bool live = o && o->activeInHierarchy() && o->scene() && o->scene()->begun();
  if (!live) return;
  if (on)
    OnEnable();
  else
    Deactivate(/*hide=*/false);
}

void AdMobBanner::Deactivate(bool hide) {
  if (!AdMobWrapperClass::AdsEnabled(AdsOf(*this))) return;
  if (hide && bannerView) bannerView->Hide();
  RemoveEvents();
}

void AdMobBanner::ShowBanner() {
  const AdsState& ads = AdsOf(*this);
  const auto& sdk = ads.wrapper.services.sdk;
  if (!sdk) return;
  const int slot = static_cast<int>(bannerNumber);
  if (!AdMobWrapperClass::HasAdId(ads, AdType::Banner, slot)) {
    engine::Log("AdMobBanner: the ads settings have no banner slot " + std::to_string(slot) + ", no banner shown");
    return;
  }
  if (bannerView) RemoveEvents();  // never two banners from one component
  bannerView = sdk->CreateBanner(AdMobWrapperClass::GetAdId(ads, AdType::Banner, slot), ToAdSize(Size), adPosition);
  // The handlers go on before LoadAd, so a result reported during that call is still logged.
  CreateEvents();
  bannerView->LoadAd(AdMobWrapperClass::CreateAdRequest(ads));
  bannerView->Show();
}

void AdMobBanner::CreateEvents() {
  if (!bannerView) return;
  // The handlers keep a plain pointer, so the run must outlive them. A second call for the same
  // banner would overwrite the tokens and leave the first handlers with no way to be removed.
  const AdsState* run = &AdsOf(*this);
  loaded_ = bannerView->OnAdLoaded.Add([run] { HandleAdLoaded(*run); });
  failed_ = bannerView->OnAdFailedToLoad.Add([run](const std::string& m) { HandleAdFailedToLoad(*run, m); });
  opening_ = bannerView->OnAdOpening.Add([run] { HandleAdOpened(*run); });
  closed_ = bannerView->OnAdClosed.Add([run] { HandleAdClosed(*run); });
  leaving_ = bannerView->OnAdLeavingApplication.Add([run] { HandleAdLeavingApplication(*run); });
}

// The handlers come off first because DestroyBanner drops the pointer the removals go through.
void AdMobBanner::RemoveEvents() {
  if (!bannerView) return;
  bannerView->OnAdLoaded.Remove(loaded_);
  bannerView->OnAdFailedToLoad.Remove(failed_);
  bannerView->OnAdOpening.Remove(opening_);
  bannerView->OnAdClosed.Remove(closed_);
  bannerView->OnAdLeavingApplication.Remove(leaving_);
  DestroyBanner();
}

void AdMobBanner::DestroyBanner() {
  if (!bannerView) return;
  bannerView->Destroy();
  bannerView.reset();
}

}  // namespace AdMobWrapper
