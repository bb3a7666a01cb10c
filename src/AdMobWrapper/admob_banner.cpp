/*
 * Runs one banner for a scene component and logs its SDK events. OnEnable, also reached from
 * SetEnabled, leads to ShowBanner, which creates, subscribes, loads and shows in that order.
 * OnDisable, OnDestroy and switching off end in RemoveEvents, which detaches the handlers and
 * hands over to DestroyBanner. The state they share is bannerView: null means no banner is held,
 * and RemoveEvents and DestroyBanner then return at once.
 */
#include "AdMobWrapper/admob_banner.hpp"

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/debugger.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"

namespace AdMobWrapper {
namespace {
void HandleAdLoaded() { Debugger::Log("HandleBannerAdLoaded event received"); }
void HandleAdFailedToLoad(const std::string& message) {
  Debugger::Log("HandleBannerFailedToReceiveAd event received with message: " + message);
}
void HandleAdOpened() { Debugger::Log("HandleBannerAdOpened event received"); }
void HandleAdClosed() { Debugger::Log("HandleBannerAdClosed event received"); }
void HandleAdLeavingApplication() { Debugger::Log("HandleBannerAdLeavingApplication event received"); }
}  // namespace

// Leaves bannerView, the listener tokens and the warning flag at their defaults: with a shared
// bannerView, one component could destroy the banner the other still shows.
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
  // Reached only by a value outside the enumerators, such as an unknown number cast to the enum;
  // it falls back to the plain banner.
  return sdk::AdSize::Banner;
}

void AdMobBanner::OnEnable() {
  if (!enabled_) return;
  if (!AdMobWrapperClass::DataLoaded) {
    if (!warnedUnloaded_) {
      warnedUnloaded_ = true;
      engine::Log("AdMobBanner: ads settings are not loaded, this banner is off");
    }
    return;
  }
  if (AdMobWrapperClass::AdsEnabled()) ShowBanner();
}

void AdMobBanner::OnDisable() {
  if (enabled_) Deactivate(/*hide=*/true);
}

// Goes straight to RemoveEvents, so the banner is released whatever AdsEnabled says by then.
void AdMobBanner::OnDestroy() {
  // A scene that ends takes no banner with it onto the next one.
  if (bannerView) RemoveEvents();
}

void AdMobBanner::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  engine::GameObject* o = gameObject();
  // Until the object is active in a begun scene only the flag changes; OnEnable reads it when it
  // runs.
  const bool live = o && o->activeInHierarchy() && o->scene() && o->scene()->begun();
  if (!live) return;
  if (on)
    OnEnable();
  else
    Deactivate(/*hide=*/false);
}

void AdMobBanner::Deactivate(bool hide) {
  if (!AdMobWrapperClass::AdsEnabled()) return;
  if (hide && bannerView) bannerView->Hide();
  RemoveEvents();
}

void AdMobBanner::ShowBanner() {
  const auto& sdk = AdMobWrapperClass::services().sdk;
  if (!sdk) return;
  const int slot = static_cast<int>(bannerNumber);
  if (!AdMobWrapperClass::HasAdId(AdType::Banner, slot)) {
    engine::Log("AdMobBanner: the ads settings have no banner slot " + std::to_string(slot) + ", no banner shown");
    return;
  }
  if (bannerView) RemoveEvents();  // never two banners from one component
  bannerView = sdk->CreateBanner(AdMobWrapperClass::GetAdId(AdType::Banner, slot), ToAdSize(Size), adPosition);
  // Handlers go on before LoadAd, so a result reported during that call is logged too.
  CreateEvents();
  bannerView->LoadAd(AdMobWrapperClass::CreateAdRequest());
  bannerView->Show();
}

void AdMobBanner::CreateEvents() {
  if (!bannerView) return;
  // These tokens belong to the current banner and RemoveEvents needs them to detach, so a second
  // call without it in between would overwrite the first set.
  loaded_ = bannerView->OnAdLoaded.Add(HandleAdLoaded);
  failed_ = bannerView->OnAdFailedToLoad.Add(HandleAdFailedToLoad);
  opening_ = bannerView->OnAdOpening.Add(HandleAdOpened);
  closed_ = bannerView->OnAdClosed.Add(HandleAdClosed);
  leaving_ = bannerView->OnAdLeavingApplication.Add(HandleAdLeavingApplication);
}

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
