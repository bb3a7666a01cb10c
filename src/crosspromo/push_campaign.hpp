#pragma once
// Push campaigns: a window over the game for one of the maker's other games, at most one per
// run, each campaign within its own show count and never twice within two days.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/object.hpp"
#include "engine/timeline.hpp"

namespace engine {
class PreferenceStore;
}

namespace Crosspromo {

class PushCampaignsXMLDownloader;
class PushPanel;

/// The longest campaign id the store takes: each id becomes part of two keys.
inline constexpr std::size_t kMaxCampaignIdBytes = 128;
/// The most campaigns whose show keys the store keeps; the oldest shown make way.
inline constexpr std::size_t kMaxShownCampaigns = 64;

struct PushCampaign {
  static constexpr const char* ShowCountPrefix = "Count";
  static constexpr const char* ShowTimePrefix = "ShowTime";

  std::string PushCampaignId, AppName, PromoText, ButtonText, ButtonURL, ImageURL;
  std::int32_t ShowCount = 0;

  /// True when the campaign may show now; it has then recorded the showing. Nullopt when the
  /// stored show time does not read back (logged): the choice ends there for this run.
  std::optional<bool> isPassibleToShow(engine::PreferenceStore& prefs) const;

  /// Why the id may not become part of a store key (longer than kMaxCampaignIdBytes, or holding
  /// a control character, a text-reordering control or bytes that are not UTF-8); empty when it may.
  static std::string IdRefusal(std::string_view id);
  /// Removes the show keys of the campaigns shown longest ago (unreadable show times and ids
  /// that would be refused first) until at most kMaxShownCampaigns remain; `keep` stays.
  static void DropOldestShown(engine::PreferenceStore& prefs, std::string_view keep);

 private:
  std::optional<bool> IsTimeToShow(engine::PreferenceStore& prefs) const;
  void markAsShowed(engine::PreferenceStore& prefs) const;
};

/// The chooser: fetches the campaign feed at start and shows the first campaign that may show.
class PushCampaigns : public engine::ComponentT<PushCampaigns> {
 public:
  std::vector<PushCampaign> CurrentPushCampaigns;
  PushCampaignsXMLDownloader* pushCampaignsXMLDownloader = nullptr;
  PushPanel* pushPanelScript = nullptr;
  engine::GameObject* pushPanel = nullptr;
  /// The screen the window waits for: shown, with no transition under way and nothing open over
  /// it. Empty: the window shows as soon as its campaign is chosen.
  std::string showOver;

  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void OnPushCampaignsXMLLoaded(const pugi::xml_document& ResultXML);
  void Remap(const engine::CloneMap& map) override;

 private:
  bool ReadyToShow() const;
  bool waiting_ = false;  ///< a campaign is chosen and its window filled, waiting for its screen
};

/// The campaign window.
class PushPanel : public engine::ComponentT<PushPanel> {
 public:
  engine::GameObject* AppIcon = nullptr;
  engine::GameObject* AppName = nullptr;
  engine::GameObject* AppPromoText = nullptr;
  engine::GameObject* ButtonText = nullptr;
  std::string PushCampaignId;
  std::string ButtonURL;

  void SetAppName(const std::string& AppNameText);
  void SetButtonText(const std::string& AppButtonString);
  void SetAppPromoText(const std::string& AppPromoString);
  void SetAppIcon(const std::string& ImageURL);
  void SetButtonURL(const std::string& Url) { ButtonURL = Url; }
  void SetPushCampaignId(const std::string& pushCampaignId) { PushCampaignId = pushCampaignId; }

  void Start() override;
  void OpenLink();
  void CloseWindow();
  void Remap(const engine::CloneMap& map) override;

 private:
  engine::Routine GoHomeAndDie();
  bool closing_ = false;
};

/// The image download shared by icons and the banner: GET (waiting for a turn among the pictures
/// under way), decode, put the picture on `target`'s image in opaque white, shrunk to the size it
/// is drawn at; on failure, or once the run's picture memory is spent, the image keeps its
/// template look.
engine::Routine DownloadImage(engine::Component& requester, engine::GameObject* target, std::string ImageURL);

}  // namespace Crosspromo
