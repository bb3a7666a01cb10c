/*
 * Draws test ads over the scene from the state the ad SDK reports. Awake builds the objects once,
 * hidden, and binds the close button. After that each Update polls the SDK, lays the visible
 * banners out on reusable strips and shows or hides the full-screen panel. A click on the close
 * button goes back to the SDK, and the panel disappears when a later Update finds no full-screen
 * ad reported.
 */
#include "AdMobWrapper/AdOverlay.hpp"

#include <chrono>
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace AdMobWrapper {
namespace {
using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr Color kPanel{0.04f, 0.05f, 0.08f, 0.94f};
constexpr Color kStrip{0.13f, 0.15f, 0.22f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDim{0.75f, 0.78f, 0.85f, 1.0f};
constexpr Color kButton{0.93f, 0.62f, 0.18f, 1.0f};

engine::Text* AddText(GameObject* parent, std::string name, Vec2 pos, Vec2 size, std::string text, float fontSize,
                      Color color, bool bold) {
  GameObject* o = parent->AddChild(std::move(name));
  o->localPosition = pos;
  o->size = size;
  auto* t = o->AddComponent<engine::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return t;
}

// Two empty states count as equal and an empty one differs from a set one; past the first line
// both hold a value, so the dereferences are valid.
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
    // 468 points would double to 936 units, so the width is held at 720 while the height still
    // doubles from 60 to 120.
    case sdk::AdSize::IABBanner: return {720, 120};
    case sdk::AdSize::Leaderboard: return {720, 180};
    case sdk::AdSize::SmartBanner: return {720, 100};
  }
  // Reached only by a value outside the enumerators; it gets the plain banner size.
  return {640, 100};
}

// A set realTime replaces the clock. Otherwise the steady clock is used, so a change of the system
// time cannot shorten or stretch a countdown.
double AdOverlay::Now() const {
  if (realTime) return realTime();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Compares contents first, so unchanged text is not assigned again; a null text is ignored.
void AdOverlay::SetText(engine::Text* text, const char* value) {
  if (text && text->text != value) text->text = value;
}

void AdOverlay::Awake() {
  if (!panel_) Build();
  // Copies of a button never keep the original's listeners; bind ours here.
  if (auto* button = close_->GetComponent<engine::Button>(); button->onClick.empty())
    button->onClick.push_back([this] { OnCloseClick(); });
}

// A cloned component starts with pointers to the original's objects; mapping them makes the copy
// drive its own children.
void AdOverlay::Remap(const engine::CloneMap& map) {
  panel_ = map.Map(panel_);
  kind_ = map.Map(kind_);
  countdown_ = map.Map(countdown_);
  close_ = map.Map(close_);
  for (auto& s : strips_) s = map.Map(s);
}

// The strips are added before the panel, which leaves the panel as the later sibling, above them.
void AdOverlay::Build() {
  GameObject* self = gameObject();
  const Vec2 canvas = self->scene() ? self->scene()->referenceResolution : Vec2{720, 1280};

  // Two strips cover the usual case (one banner, top or bottom); more are made when needed.
  for (int i = 0; i < 2; ++i) {
    GameObject* strip = self->AddChild("AdOverlayBanner" + std::to_string(i));
    strip->AddComponent<engine::Image>()->color = kStrip;  // catches taps, as a real banner would
    AddText(strip, "AdOverlayBannerLabel", {0, 0}, {300, 60}, "Test ad", 36, kWhite, true);
    strip->SetActive(false);
    strips_.push_back(strip);
  }

  panel_ = self->AddChild("AdOverlayPanel");
  panel_->size = canvas;
  panel_->AddComponent<engine::Image>()->color = kPanel;  // catches every tap while it shows
  AddText(panel_, "AdOverlayTitle", {0, 220}, {600, 110}, "Test ad", 88, kWhite, true);
  kind_ = AddText(panel_, "AdOverlayKind", {0, 110}, {600, 60}, "", 40, kDim, false)->gameObject();
  countdown_ = AddText(panel_, "AdOverlayCountdown", {0, -40}, {600, 60}, "", 40, kWhite, false)->gameObject();
  close_ = panel_->AddChild("AdOverlayClose");
  close_->localPosition = {0, -260};
  close_->size = {300, 110};
  close_->AddComponent<engine::Image>()->color = kButton;
  close_->AddComponent<engine::Button>();
  AddText(close_, "AdOverlayCloseLabel", {0, 0}, {280, 80}, "Close", 44, kWhite, true);
  panel_->SetActive(false);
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
  // Counts the strips taken this frame. Hidden banners take none, so a hidden banner followed by a
  // visible one puts the latter on strip 0.
  std::size_t used = 0;
  for (const sdk::BannerState& b : banners) {
    if (!b.visible) continue;
    if (used == strips_.size()) {
      GameObject* strip = gameObject()->AddChild("AdOverlayBanner" + std::to_string(used));
      strip->AddComponent<engine::Image>()->color = kStrip;
      AddText(strip, "AdOverlayBannerLabel", {0, 0}, {300, 60}, "Test ad", 36, kWhite, true);
      strips_.push_back(strip);
      panel_->SetAsLastSibling();  // a full-screen ad stays above every banner
    }
    GameObject* strip = strips_[used++];
    const Vec2 size = BannerSize(b.size);
    // Positions are centres measured from the middle of the canvas. A 640 x 100 banner on 720 x
    // 1280 gets left -40, right 40, top 590 and bottom -590; a 720-wide one gets 0 for both sides.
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
    strip->SetActive(true);
  }
  // Strips left over from an earlier frame are hidden but kept for reuse.
  for (std::size_t i = used; i < strips_.size(); ++i) strips_[i]->SetActive(false);
}

void AdOverlay::ShowFullScreen(const std::optional<sdk::FullScreenState>& ad) {
  // Runs only when the reported ad changes, so the start time and the close button are set once
  // per ad and not reset every frame.
  if (!Same(ad, shown_)) {
    shown_ = ad;
    panel_->SetActive(ad.has_value());
    if (!ad) return;
    const bool rewarded = ad->kind == sdk::FullScreenKind::Rewarded;
    SetText(kind_->GetComponent<engine::Text>(), rewarded ? "Rewarded video" : "Interstitial");
    shownAt_ = Now();
    // No running countdown gives -1, so the first pass below always writes its text.
    secondsLeft_ = -1;
    close_->SetActive(!rewarded);
    SetText(countdown_->GetComponent<engine::Text>(), "");
  }
  if (!ad || ad->kind != sdk::FullScreenKind::Rewarded) return;
  const double left = rewardCountdown - (Now() - shownAt_);
  if (left > 0) {
    // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; zero is never shown while time
    // remains.
    const int seconds = static_cast<int>(std::ceil(left));
    if (seconds != secondsLeft_) {
      secondsLeft_ = seconds;
      SetText(countdown_->GetComponent<engine::Text>(), ("Reward in " + std::to_string(seconds) + " s").c_str());
    }
    // Real time passes without input or game tweens: keep frames coming until it is over.
    if (engine::Engine::HasCurrent()) engine::Get().RequestFrame();
    return;
  }
  // The hidden button marks a reward not yet announced, so this step happens once per ad.
  if (!close_->activeSelf()) {
    secondsLeft_ = 0;
    SetText(countdown_->GetComponent<engine::Text>(), "Reward earned");
    close_->SetActive(true);
  }
}

void AdOverlay::OnCloseClick() {
  if (!sdk || !shown_) return;
  // The button of a rewarded ad only shows once the countdown is over: closing earns the reward.
  sdk->CloseFullScreenAd(/*watchedToEnd=*/true);
}

}  // namespace AdMobWrapper
