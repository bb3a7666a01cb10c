#pragma once
// A banner ad while the component's object is active: a new banner is created, loaded and shown
// at each activation, and hidden and released at each deactivation. Its events are only logged.
#include <memory>
#include <string>

#include "AdMobWrapper/enums.hpp"
#include "AdMobWrapper/sdk/ads_sdk.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace AdMobWrapper {

class AdMobBanner : public engine::ComponentT<AdMobBanner> {
 public:
  AdMobBannerEnum bannerNumber = AdMobBannerEnum::Banner0;
  BannerSize Size = BannerSize::Banner;
  sdk::AdPosition adPosition = sdk::AdPosition::Bottom;
  bool CustomPositionOn = false;    ///< kept for the scene data; the SDK places the banner
  engine::Vec2 CustomPosition;      ///< kept for the scene data; the SDK places the banner
  /// The current banner; a new one at each activation.
  std::shared_ptr<sdk::BannerView> bannerView;

  AdMobBanner() = default;
  /// A copy takes the scene fields, never the original's banner.
  AdMobBanner(const AdMobBanner& o);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void ShowBanner();
  void CreateEvents();
  /// Detaches the handlers and releases the banner.
  void RemoveEvents();
  void DestroyBanner();

  /// The component's own switch (the engine switches objects only). Off while the object stays
  /// active: the banner is released without being hidden first.
  void SetEnabled(bool on);
  bool enabled() const { return enabled_; }

  static sdk::AdSize ToAdSize(BannerSize size);

 private:
  void Deactivate(bool hide);

  bool enabled_ = true;
  bool warnedUnloaded_ = false;
  sdk::Event<>::Token loaded_ = 0, opening_ = 0, closed_ = 0, leaving_ = 0;
  sdk::Event<std::string>::Token failed_ = 0;
};

}  // namespace AdMobWrapper
