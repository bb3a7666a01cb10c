/*
 * Builds the address of each of the three feeds, fetches it in a routine and raises an event with
 * the parsed document. In each class a public method clears the last document and starts the
 * private routine of the same name, which waits for the answer and passes it through LoadOrLog.
 * The document is a member of the component and subscribers get a reference to it, so it is valid
 * only until the next download resets it. Subscribe before starting a download, as an event raised
 * earlier is not repeated.
 */
#include "crosspromo/downloaders.hpp"

#include "crosspromo/main.hpp"
#include "crosspromo/xml_parser.hpp"
#include "engine/engine.hpp"
#include "engine/http.hpp"
#include "engine/log.hpp"
#include "engine/outside_text.hpp"

namespace Crosspromo {
namespace {

/// Steps 2 and 3 of every download: the body as text, read as XML. A request that failed logs
/// one line, with the address and why (nothing more when the game is offline: it said so at
/// start); an answer that is not XML logs its text and the reader's message. True when it loaded.
bool LoadOrLog(pugi::xml_document& doc, const engine::http::HttpGet& get, const engine::http::HttpResult& r) {
  if (!r.ok) {
    // Cleared here because LoadFeedDocument, which fills the document, is not reached on this
    // path.
    doc.reset();
    if (!r.offline)
      engine::Log("Feed not downloaded: " + engine::QuoteOutside(get.url) + ": " + engine::QuoteOutside(r.error));
    return false;
  }
  const std::string& text = r.body;
  const std::string error = LoadFeedDocument(doc, text);
  if (error.empty()) return true;
  engine::Log(engine::QuoteOutside(text));
  engine::Log(engine::QuoteOutside(error));
  return false;
}

}  // namespace

// The language name is appended straight after `start`, so `start` has to end in "language=".
// ServerURL is empty until Main::EnsureInitialised has run, and the address would then have no
// host. A language outside the list is sent as "Unknown".
std::string FeedUrl(const MainState& run, std::string_view start, std::string_view deviceLanguage) {
  std::string url = run.ServerURL;
  url += start;
  url += LanguageName(deviceLanguage);
  url += "&platform=";
  url += PlatformName(run.platform);
  url += "&bundlename=";
  url += run.bundleId;
  return url;
}

// Static, so there is no component to take the run from: it uses the engine in use and throws
// std::logic_error when there is none.
std::string BannerXMLDownloader::GenerateBannerXMLDownloadURl(std::string_view deviceLanguage) {
  std::string url = FeedUrl(Main::InUse(), "BannerXMLOut.php?language=", deviceLanguage);
  Debugger::Log("Создан URL для загрузки XML данных \"Банера\": " + url);
  return url;
}

void BannerXMLDownloader::DownloadBannerXml() {
  DownloadedBannerXml.reset();
  tweens().Start(DownloadBannerXml(GenerateBannerXMLDownloadURl(services().device.language)),
                 gameObject()->LifeToken());
}

// `Url` is taken by value because the routine outlives the call that started it; a reference would
// dangle after the first wait.
engine::Routine BannerXMLDownloader::DownloadBannerXml(std::string Url) {
  engine::http::HttpGet get{services().http, std::move(Url)};
  engine::http::HttpResult r = co_await get;
  if (LoadOrLog(DownloadedBannerXml, get, r)) OnBannerXMLDownloaded.Raise(DownloadedBannerXml);
}

std::string CrossLinksXMLDownloader::GenerateCrossPromotionXMLDownloadURl() const {
  std::string url = FeedUrl(Main::Of(services()), "CrossPromotionXMLOut.php?language=", services().device.language);
  Debugger::Log("Создан URL для загрузки XML данных \"Кросс-промо\": " + url);
  return url;
}

void CrossLinksXMLDownloader::DownloadCrossLinksXml() {
  DownloadedCrossLinksXml.reset();
  tweens().Start(DownloadCrossLinksXml(GenerateCrossPromotionXMLDownloadURl()), gameObject()->LifeToken());
}

engine::Routine CrossLinksXMLDownloader::DownloadCrossLinksXml(std::string Url) {
  engine::http::HttpGet get{services().http, std::move(Url)};
  engine::http::HttpResult r = co_await get;
  // Both a failed request and an answer that is not XML end in the failure event, so a subscriber
  // hears one of the two events for a download that runs to its end.
  if (LoadOrLog(DownloadedCrossLinksXml, get, r))
    OnCrossLinksXMLDownloaded.Raise(DownloadedCrossLinksXml);
  else
    OnCrossLinksXmlDownloadFailed.Raise();
}

std::string PushCampaignsXMLDownloader::GeneratePushCampaignXMLDownloadURl() const {
  std::string url = FeedUrl(Main::Of(services()), "PushCampaignXMLOut.php?language=", services().device.language);
  Debugger::Log("Создан URL для загрузки XML данных \"Пуш кампаний\": " + url);
  return url;
}

void PushCampaignsXMLDownloader::DownloadPushCampaignsXml() {
  DownloadedPushCampaignsXml.reset();
  tweens().Start(DownloadPushCampaignsXml(GeneratePushCampaignXMLDownloadURl()), gameObject()->LifeToken());
}

engine::Routine PushCampaignsXMLDownloader::DownloadPushCampaignsXml(std::string Url) {
  engine::http::HttpGet get{services().http, std::move(Url)};
  engine::http::HttpResult r = co_await get;
  if (LoadOrLog(DownloadedPushCampaignsXml, get, r)) OnPushCampaignsXMLDownloaded.Raise(DownloadedPushCampaignsXml);
}

}  // namespace Crosspromo
