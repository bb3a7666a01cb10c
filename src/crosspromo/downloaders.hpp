#pragma once
// The three feed downloaders: each builds its feed's URL from the package's settings, fetches it,
// reads it as an XML document and hands the document to its subscribers.
#include <string>

#include <pugixml.hpp>

#include "crosspromo/event.hpp"
#include "engine/object.hpp"
#include "engine/timeline.hpp"

namespace Crosspromo {

struct MainState;

using BannerXmlLoaded = Event<const pugi::xml_document&>;
using CrossLinksXmlLoaded = Event<const pugi::xml_document&>;
using CrossLinksXmlDownloadFailed = Event<>;
using PushCampaignsXmlLoaded = Event<const pugi::xml_document&>;

/// The run's ServerURL + start + language + "&platform=" + platform + "&bundlename=" + bundle id, as is.
std::string FeedUrl(const MainState& run, std::string_view start, std::string_view deviceLanguage);

class BannerXMLDownloader : public engine::ComponentT<BannerXMLDownloader> {
 public:
  BannerXmlLoaded OnBannerXMLDownloaded;
  pugi::xml_document DownloadedBannerXml;

  BannerXMLDownloader() = default;
  BannerXMLDownloader(const BannerXMLDownloader&) : ComponentT() {}  // copies start with no subscribers

  void DownloadBannerXml();
  static std::string GenerateBannerXMLDownloadURl(std::string_view deviceLanguage);

 private:
  engine::Routine DownloadBannerXml(std::string Url);
};

class CrossLinksXMLDownloader : public engine::ComponentT<CrossLinksXMLDownloader> {
 public:
  CrossLinksXmlLoaded OnCrossLinksXMLDownloaded;
  CrossLinksXmlDownloadFailed OnCrossLinksXmlDownloadFailed;
  pugi::xml_document DownloadedCrossLinksXml;

  CrossLinksXMLDownloader() = default;
  CrossLinksXMLDownloader(const CrossLinksXMLDownloader&) : ComponentT() {}

  void DownloadCrossLinksXml();
  std::string GenerateCrossPromotionXMLDownloadURl() const;

 private:
  engine::Routine DownloadCrossLinksXml(std::string Url);
};

class PushCampaignsXMLDownloader : public engine::ComponentT<PushCampaignsXMLDownloader> {
 public:
  PushCampaignsXmlLoaded OnPushCampaignsXMLDownloaded;
  pugi::xml_document DownloadedPushCampaignsXml;

  PushCampaignsXMLDownloader() = default;
  PushCampaignsXMLDownloader(const PushCampaignsXMLDownloader&) : ComponentT() {}

  void DownloadPushCampaignsXml();
  std::string GeneratePushCampaignXMLDownloadURl() const;

 private:
  engine::Routine DownloadPushCampaignsXml(std::string Url);
};

}  // namespace Crosspromo
