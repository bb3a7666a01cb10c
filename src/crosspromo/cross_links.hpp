#pragma once
// The more-games panel: the maker's other games with icon, name and text, one banner, the social
// buttons, a loading indicator and a no-connection state. It exists as a portrait and a landscape
// variant; each fetches its feeds the first time it shows and keeps them for the run.
#include <cstddef>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "crosspromo/xml_parser.hpp"
#include "engine/object.hpp"

namespace engine {
class Button;
}

namespace Crosspromo {

class CrossLinksXMLDownloader;
class BannerXMLDownloader;

/// Game entries built from one feed at most; a feed listing more shows its first ones.
inline constexpr std::size_t kMaxGameEntries = 50;

class CrossLinks : public engine::ComponentT<CrossLinks> {
 public:
  std::vector<CrossLink> CurrentCrossLinks;
  CrossLinksXMLDownloader* crossLinksXMLDownloader = nullptr;
  BannerXMLDownloader* bannerXMLDownloader = nullptr;
  Banner CurrentBanner;
  engine::GameObject* AppsContainer = nullptr;
  engine::GameObject* AppPanel = nullptr;
  engine::GameObject* BannerPanel = nullptr;
  engine::GameObject* LoadingAnimation = nullptr;
  engine::GameObject* NoConnection = nullptr;

  void Start() override;
  void OnDestroy() override;
  void OnCrossLinksXMLLoaded(const pugi::xml_document& ResultXML);
  void OnBannerXMLLoaded(const pugi::xml_document& ResultXML);
  void OnCrossLinksXmlDownloadFailed();
  void ClosePanel();
  void pushTwitterButton();
  void pushFacebookButton();
  void Remap(const engine::CloneMap& map) override;
};

class CrossLinksAppPanel : public engine::ComponentT<CrossLinksAppPanel> {
 public:
  engine::GameObject* AppIcon = nullptr;
  engine::GameObject* AppName = nullptr;
  engine::GameObject* AppPromoText = nullptr;
  std::string ButtonURL;
  std::string BundleName;

  void SetAppName(const std::string& AppNameText);
  void SetAppPromoText(const std::string& AppPromoString);
  void SetAppIcon(const std::string& ImageURL);
  void SetButtonURL(const std::string& Url) { ButtonURL = Url; }
  void SetBundleName(const std::string& bundleName) { BundleName = bundleName; }
  void OpenLink();
  /// Binds the entry's own button (copies of the template bind theirs when they wake).
  void Awake() override;
  void Remap(const engine::CloneMap& map) override;
};

class BannerPanel : public engine::ComponentT<BannerPanel> {
 public:
  std::string ButtonURL;
  std::string BundleName;

  void SetBannerImage(const std::string& ImageURL);
  void SetButtonURL(const std::string& Url) { ButtonURL = Url; }
  void SetBundleName(const std::string& bundleName) { BundleName = bundleName; }
  void OpenLink();
};

/// The landscape variant's two tables: the first two games go to the side.
class HorizontalLayoutHack : public engine::ComponentT<HorizontalLayoutHack> {
 public:
  engine::GameObject* CommonAppsTable = nullptr;
  engine::GameObject* SideAppsTable = nullptr;
  void MoveTwoAppsToSideTable();
  void Remap(const engine::CloneMap& map) override;
};

class CrosslinksContainer : public engine::ComponentT<CrosslinksContainer> {
 public:
  engine::GameObject* CrossLinksHorizontal = nullptr;
  engine::GameObject* CrossLinksVertical = nullptr;
  void Awake() override;
  void OnDestroy() override;
};

class ButtonsBar : public engine::ComponentT<ButtonsBar> {
 public:
  engine::GameObject* twitterButton = nullptr;
  engine::GameObject* facebookButton = nullptr;
  void OnEnable() override;
  void Remap(const engine::CloneMap& map) override;
};

/// Frames a second the loading rings are drawn at: the outer dots move about 5 canvas units a step.
inline constexpr double kLoadingStepsPerSecond = 20.0;

/// The loading indicator: two rings of dots turning clockwise at their own speeds.
class LoadingAnimation : public engine::ComponentT<LoadingAnimation> {
 public:
  engine::GameObject* OuterCircle = nullptr;
  engine::GameObject* InnerCircle = nullptr;
  /// Current turn of each ring in degrees (counter-clockwise positive).
  float OuterAngle = 0.0f;
  float InnerAngle = 0.0f;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;
};

/// Lays its children out in a column (or a row) by their order, each `spacing` apart from the
/// first at `start`; a game entry added or moved finds its place on the next frame.
class StackLayout : public engine::ComponentT<StackLayout> {
 public:
  engine::Vec2 start{0, 0};
  engine::Vec2 spacing{0, -120};
  void Update(float dt) override;
  void Arrange();
};

/// Scrolls a column of game entries inside its object's window when they do not all fit: by the
/// wheel, a drag (through the window's scroll view), and by following the keyboard focus onto an
/// entry out of sight. The column's object is `content`, laid out from the window's top.
class ScrollList : public engine::ComponentT<ScrollList> {
 public:
  engine::GameObject* content = nullptr;
  /// How far the column is scrolled up from its first entry, in canvas units.
  float offset = 0.0f;
  /// One wheel notch.
  float wheelStep = 70.0f;
  void Awake() override;
  void Update(float dt) override;
  void Remap(const engine::CloneMap& map) override;
  /// How far the column can scroll: 0 while every entry fits.
  float MaxOffset() const;
  void ScrollBy(float dy);

 private:
  void Apply();
  const engine::Button* followed_ = nullptr;  ///< the focused entry last scrolled to
};

}  // namespace Crosspromo
