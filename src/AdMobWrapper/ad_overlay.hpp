#pragma once
// What the simulated SDK's ads look like on screen: a "Test ad" strip with the "Ad" mark for each
// visible banner, and for a full-screen ad an opaque panel over the whole window that swallows
// every tap, holding a "Test ad" card with a close button (for a rewarded ad only after a
// countdown of real time, with its progress bar). It must be the last
// child of the canvas root, so it is drawn on top and takes taps first; it keeps itself there.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AdMobWrapper/sdk/simulated_ads_sdk.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {
class Image;
class Text;
}

namespace AdMobWrapper {

class AdOverlay : public engine::ComponentT<AdOverlay> {
 public:
  explicit AdOverlay(std::shared_ptr<sdk::SimulatedAdsSdk> sdk = {}) : sdk(std::move(sdk)) {}

  /// The SDK whose ads are drawn; none: the overlay shows nothing.
  std::shared_ptr<sdk::SimulatedAdsSdk> sdk;
  /// Seconds of real time a rewarded ad plays before it may be closed for its reward.
  double rewardCountdown = 5.0;
  /// Seconds of real time (a steady clock unless set). Ads run on real time, never game time.
  std::function<double()> realTime;

  void Awake() override;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;

  /// The panel of a full-screen ad (inactive while none shows).
  engine::GameObject* panel() const { return panel_; }
  engine::GameObject* closeButton() const { return close_; }
  /// Canvas size of a banner of this SDK size.
  static engine::Vec2 BannerSize(sdk::AdSize size);

 private:
  void Build();
  void ShowFullScreen(const std::optional<sdk::FullScreenState>& ad);
  void ShowBanners(const std::vector<sdk::BannerState>& banners);
  void OnCloseClick();
  double Now() const;
  static void SetText(engine::Text* text, const char* value);
  /// A text of the ad in the player's language (English when there is none).
  void Say(engine::GameObject* textObject, const char* key, const char* english);
  /// The fixed texts below `root` in the player's language.
  void LocaliseTexts(engine::GameObject* root);

  engine::GameObject* panel_ = nullptr;
  engine::GameObject* kind_ = nullptr;
  engine::GameObject* countdown_ = nullptr;
  engine::GameObject* close_ = nullptr;
  engine::GameObject* track_ = nullptr;
  engine::Image* progress_ = nullptr;
  std::vector<engine::GameObject*> strips_;

  std::optional<sdk::FullScreenState> shown_;
  double shownAt_ = 0;
  int secondsLeft_ = -1;
};

}  // namespace AdMobWrapper
