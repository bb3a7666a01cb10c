#include "AdMobWrapper/ad_overlay.hpp"

#include <chrono>
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/navigation.hpp"
#include "engine/ui.hpp"
#include "engine/widgets.hpp"
#include "names/navigation_names.hpp"
#include "Localisation/localisation.hpp"
#include "Localisation/localised_text.hpp"

namespace AdMobWrapper {
namespace {
using engine::Color;
using engine::GameObject;
using engine::Vec2;

// An ad covers the game completely, as a phone's would: a plain backdrop, a white card with a
// picture, an "Ad" mark, and a clear way out.
constexpr Color kPanel{0.07f, 0.08f, 0.12f, 1.0f};
constexpr Color kStrip{0.11f, 0.13f, 0.19f, 1.0f};
constexpr Color kAccent{1.0f, 0.78f, 0.24f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInk{0.11f, 0.13f, 0.20f, 1.0f};
constexpr Color kGrey{0.42f, 0.45f, 0.53f, 1.0f};
constexpr Color kDim{0.55f, 0.58f, 0.66f, 1.0f};
constexpr Color kTrack{0.89f, 0.90f, 0.94f, 1.0f};
constexpr Color kProgress{0.25f, 0.55f, 1.0f, 1.0f};
constexpr Vec2 kBadgeSize{88, 46};

engine::Text* AddText(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string text, float fontSize,
                      Color color, bool bold) {
  return engine::widgets::AddText(parent, std::move(name), pos, size, std::move(text), {fontSize, color, bold});
}

// Every part of an ad stops taps, as the ad's own view would.
engine::Image* AddImage(GameObject* parent, std::string name, Vec2 pos, Vec2 size, const char* sprite,
                        Color color = kWhite) {
  return engine::widgets::AddImage(parent, std::move(name), pos, size, sprite ? sprite : "", color, true);
}

// The yellow "Ad" mark every ad carries.
GameObject* AddBadge(GameObject* parent, std::string name, Vec2 pos) {
  GameObject* badge = AddImage(parent, std::move(name), pos, kBadgeSize, "AdMobWrapper/art/ad_badge.svg")->gameObject();
  AddText(badge, "AdOverlayBadgeLabel", {0, 0}, kBadgeSize, "Ad", 28, kInk, true);
  return badge;
}

// A banner: a dark strip with a yellow edge towards the game, the "Ad" mark and the label.
GameObject* AddStrip(GameObject* parent, std::size_t index) {
  GameObject* strip = parent->AddChild("AdOverlayBanner" + std::to_string(index));
  strip->AddComponent<engine::Image>()->color = kStrip;  // catches taps, as a real banner would
  AddImage(strip, "AdOverlayBannerEdge", {0, 0}, {0, 4}, nullptr, kAccent);
  AddBadge(strip, "AdOverlayBannerBadge", {0, 0});
  AddText(strip, "AdOverlayBannerLabel", {0, 0}, {300, 60}, "Test ad", 36, kWhite, true);
  strip->SetActive(false);
  return strip;
}

// Places a strip's parts for its size: the edge on the side facing the game, the mark on the left.
void LayOutStrip(GameObject* strip, Vec2 size, bool atTop) {
  GameObject* edge = strip->Find("AdOverlayBannerEdge");
  edge->size = {size.x, 4};
  edge->localPosition = {0, atTop ? -size.y / 2 + 2 : size.y / 2 - 2};
  GameObject* badge = strip->Find("AdOverlayBannerBadge");
  const bool tall = size.y > 200;  // a rectangle: the mark goes into its top corner
  badge->localPosition = {-size.x / 2 + kBadgeSize.x / 2 + 20, tall ? size.y / 2 - kBadgeSize.y / 2 - 20 : 0};
}

bool Same(const std::optional<sdk::FullScreenState>& a, const std::optional<sdk::FullScreenState>& b) {
  if (!a || !b) return !a && !b;
  return a->kind == b->kind && a->adUnitId == b->adUnitId;
}

}  // namespace

Vec2 AdOverlay::BannerSize(sdk::AdSize size) {
  // The SDK's sizes in phone points, doubled onto the 720-unit-wide canvas, at most its width.
  switch (size) {
    case sdk::AdSize::Banner: return {640, 100};
    case sdk::AdSize::MediumRectangle: return {600, 500};
    case sdk::AdSize::IABBanner: return {720, 120};
    case sdk::AdSize::Leaderboard: return {720, 180};
    case sdk::AdSize::SmartBanner: return {720, 100};
  }
  return {640, 100};
}

double AdOverlay::Now() const {
  if (realTime) return realTime();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AdOverlay::SetText(engine::Text* text, const char* value) {
  if (text && text->text != value) text->text = value;
}

void AdOverlay::Awake() {
  if (!panel_) Build();
  // Copies of a button never keep the original's listeners; bind ours here.
  if (auto* button = close_->GetComponent<engine::Button>(); button->onClick.empty())
    button->onClick.push_back([this] { OnCloseClick(); });
}

void AdOverlay::Remap(const engine::CloneMap& map) {
  panel_ = map.Map(panel_);
  kind_ = map.Map(kind_);
  countdown_ = map.Map(countdown_);
  close_ = map.Map(close_);
  track_ = map.Map(track_);
  progress_ = map.Map(progress_);
  for (auto& s : strips_) s = map.Map(s);
}

void AdOverlay::Build() {
  GameObject* self = gameObject();
  const Vec2 canvas = self->scene() ? self->scene()->referenceResolution : Vec2{720, 1280};

  // Two strips cover the usual case (one banner, top or bottom); more are made when needed.
  for (std::size_t i = 0; i < 2; ++i) strips_.push_back(AddStrip(self, i));

  panel_ = self->AddChild("AdOverlayPanel");
  panel_->size = canvas;
  panel_->AddComponent<engine::Image>()->color = kPanel;  // catches every tap while it shows
  // Over the whole window, not the canvas alone: beside the canvas of a landscape window lie the
  // play screen's columns, which must not be tapped through the ad either.
  panel_->AddComponent<engine::WindowFill>()->mode = engine::WindowFill::Mode::Stretch;
  GameObject* card = AddImage(panel_, "AdOverlayCard", {0, 20}, {620, 820}, "AdMobWrapper/art/ad_card.svg")->gameObject();
  AddImage(card, "AdOverlayPicture", {0, 221}, {572, 330}, "AdMobWrapper/art/ad_hero.svg");
  AddBadge(card, "AdOverlayBadge", {-286 + kBadgeSize.x / 2 + 18, 386 - kBadgeSize.y / 2 - 18});
  AddText(card, "AdOverlayTitle", {0, -10}, {560, 100}, "Test ad", 76, kInk, true);
  kind_ = AddText(card, "AdOverlayKind", {0, -80}, {560, 50}, "", 34, kGrey, false)->gameObject();
  countdown_ = AddText(card, "AdOverlayCountdown", {0, -140}, {560, 50}, "", 32, kInk, false)->gameObject();
  track_ = AddImage(card, "AdOverlayProgressTrack", {0, -190}, {440, 14}, nullptr, kTrack)->gameObject();
  progress_ = AddImage(track_, "AdOverlayProgress", {0, 0}, {440, 14}, nullptr, kProgress);
  close_ = engine::widgets::AddButton(card, "AdOverlayClose", {0, -295}, {320, 110}, "AdMobWrapper/art/ad_button.svg")
               ->gameObject();
  AddText(close_, "AdOverlayCloseLabel", {0, 4}, {280, 80}, "Close", 44, kWhite, true);
  AddText(panel_, "AdOverlayNote", {0, -460}, {640, 50}, "Sample ad, shown by the simulated ads SDK", 26, kDim, false);
  panel_->SetActive(false);
  // A layer of the game's navigation while it shows; the back key leaves it alone (it closes by
  // its own button, as the SDK's ad does).
  engine::MarkLayer(panel_, std::string(names::nav::Ad));
  LocaliseTexts(self);
}

void AdOverlay::Say(GameObject* textObject, const char* key, const char* english) {
  auto* text = textObject ? textObject->GetComponent<engine::Text>() : nullptr;
  engine::Engine* e = loadedEngine();
  if (!text) return;
  if (e) Localisation::ShowText(text, e->services, key, english);
  else SetText(text, english);
}

void AdOverlay::LocaliseTexts(GameObject* root) {
  static constexpr std::pair<const char*, const char*> kKeys[] = {
      {"AdOverlayBadgeLabel", "AD_BADGE"}, {"AdOverlayBannerLabel", "AD_TITLE"}, {"AdOverlayTitle", "AD_TITLE"},
      {"AdOverlayCloseLabel", "CLOSE"},    {"AdOverlayNote", "AD_NOTE"},
  };
  for (const auto& [name, key] : kKeys)
    if (root->name == name)
      if (auto* t = root->GetComponent<engine::Text>()) Say(root, key, t->text.c_str());
  for (const auto& child : root->children()) LocaliseTexts(child.get());
}

void AdOverlay::Update(float) {
  if (!sdk || !panel_) return;
  GameObject* self = gameObject();
  // Whatever the scene adds to the root later must not end up above the ads.
  if (GameObject* root = self->parent(); root && !root->children().empty() && root->children().back().get() != self)
    self->SetAsLastSibling();
  ShowBanners(sdk->Banners());
  ShowFullScreen(sdk->ShowingFullScreenAd());
}

void AdOverlay::ShowBanners(const std::vector<sdk::BannerState>& banners) {
  const Vec2 canvas = gameObject()->scene() ? gameObject()->scene()->referenceResolution : Vec2{720, 1280};
  std::size_t used = 0;
  for (const sdk::BannerState& b : banners) {
    // A banner whose load failed (or is still under way) holds no ad: there is nothing to show.
    if (!b.visible || !b.loaded) continue;
    if (used == strips_.size()) {
      strips_.push_back(AddStrip(gameObject(), used));
      LocaliseTexts(strips_.back());
      panel_->SetAsLastSibling();  // a full-screen ad stays above every banner
    }
    GameObject* strip = strips_[used++];
    const Vec2 size = BannerSize(b.size);
    const float left = -canvas.x / 2 + size.x / 2, right = canvas.x / 2 - size.x / 2;
    const float top = canvas.y / 2 - size.y / 2, bottom = -canvas.y / 2 + size.y / 2;
    Vec2 pos;
    switch (b.position) {
      case sdk::AdPosition::Top: pos = {0, top}; break;
      case sdk::AdPosition::Bottom: pos = {0, bottom}; break;
      case sdk::AdPosition::TopLeft: pos = {left, top}; break;
      case sdk::AdPosition::TopRight: pos = {right, top}; break;
      case sdk::AdPosition::BottomLeft: pos = {left, bottom}; break;
      case sdk::AdPosition::BottomRight: pos = {right, bottom}; break;
      case sdk::AdPosition::Center: pos = {0, 0}; break;
    }
    strip->localPosition = pos;
    strip->size = size;
    const bool atTop = b.position == sdk::AdPosition::Top || b.position == sdk::AdPosition::TopLeft ||
                       b.position == sdk::AdPosition::TopRight;
    LayOutStrip(strip, size, atTop);
    strip->SetActive(true);
  }
  for (std::size_t i = used; i < strips_.size(); ++i) strips_[i]->SetActive(false);
}

void AdOverlay::ShowFullScreen(const std::optional<sdk::FullScreenState>& ad) {
  if (!Same(ad, shown_)) {
    shown_ = ad;
    panel_->SetActive(ad.has_value());
    if (!ad) return;
    if (auto* fill = panel_->GetComponent<engine::WindowFill>()) fill->Fit();  // from its first frame
    const bool rewarded = ad->kind == sdk::FullScreenKind::Rewarded;
    if (rewarded) Say(kind_, "AD_REWARDED", "Rewarded video");
    else Say(kind_, "AD_INTERSTITIAL", "Interstitial");
    shownAt_ = Now();
    secondsLeft_ = -1;
    close_->SetActive(!rewarded);
    track_->SetActive(rewarded);
    progress_->SetFill(0);
    SetText(countdown_->GetComponent<engine::Text>(), "");
  }
  if (!ad || ad->kind != sdk::FullScreenKind::Rewarded) return;
  const double left = rewardCountdown - (Now() - shownAt_);
  progress_->SetFill(rewardCountdown > 0 ? static_cast<float>(1.0 - left / rewardCountdown) : 1.0f);
  if (left > 0) {
    const int seconds = static_cast<int>(std::ceil(left));
    if (seconds != secondsLeft_) {
      secondsLeft_ = seconds;
      const engine::Engine* e = loadedEngine();
      const std::string pattern =
          e ? Localisation::TextOr(e->services, "AD_REWARD_IN", "Reward in {0} s") : "Reward in {0} s";
      SetText(countdown_->GetComponent<engine::Text>(), Localisation::Format(pattern, std::to_string(seconds)).c_str());
    }
    // Real time passes without input or game tweens: keep frames coming until it is over.
    if (engine::Engine* e = loadedEngine()) e->RequestFrame();
    return;
  }
  if (!close_->activeSelf()) {
    secondsLeft_ = 0;
    progress_->SetFill(1);
    Say(countdown_, "AD_REWARD_EARNED", "Reward earned");
    close_->SetActive(true);
  }
}

void AdOverlay::OnCloseClick() {
  if (!sdk || !shown_) return;
  // The button of a rewarded ad only shows once the countdown is over: closing earns the reward.
  sdk->CloseFullScreenAd(/*watchedToEnd=*/true);
}

}  // namespace AdMobWrapper
