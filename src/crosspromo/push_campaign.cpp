/*
 * Chooses at most one push campaign per launch from the downloaded feed and shows it in a panel.
 * PushCampaigns subscribes to the downloader, drops campaigns with unacceptable ids, and asks the
 * rest in feed order whether they may be shown. The answer comes from a show count and a show time
 * kept in the preference store under the campaign's id. The panel is filled first and then
 * activated, at once or from Update when its screen is clear. Closing it plays a shrinking flight
 * that ends by destroying the window.
 */
#include "crosspromo/push_campaign.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "crosspromo/coin.hpp"
#include "crosspromo/downloaders.hpp"
#include "crosspromo/main.hpp"
#include "crosspromo/picture_budget.hpp"
#include "crosspromo/reports.hpp"
#include "crosspromo/xml_parser.hpp"
#include "engine/engine.hpp"
#include "engine/http.hpp"
#include "engine/log.hpp"
#include "engine/navigation.hpp"
#include "engine/outside_text.hpp"
#include "engine/ui.hpp"

namespace Crosspromo {

// A true answer also records the showing, so ask once for each intended showing. With ShowCount 3
// and a stored count of 2 it returns true and stores 3; the next call finds 3 < 3 false. nullopt
// means the stored time could not be read, which the caller treats differently from a plain no.
std::optional<bool> PushCampaign::isPassibleToShow(engine::PreferenceStore& prefs) const {
  const int shown = prefs.GetInt(ShowCountPrefix + PushCampaignId, 0);
  const std::optional<bool> time = IsTimeToShow(prefs);  // asked also when the count is used up
  if (!time) return std::nullopt;
  if (shown < ShowCount && *time) {
    markAsShowed(prefs);
    return true;
  }
  return false;
}

std::optional<bool> PushCampaign::IsTimeToShow(engine::PreferenceStore& prefs) const {
  const std::string key = ShowTimePrefix + PushCampaignId;
  const std::string stored = prefs.HasKey(key) ? prefs.GetString(key, "") : std::string();
  // No stored time means the campaign has not been recorded as shown, so no waiting period
  // applies.
  if (stored.empty()) return true;
  const Deployment& deployment = Main::deployment();
  const auto then = ParseGeneral(deployment.culture, stored);
  if (!then) {
    engine::Log("Push campaign " + engine::QuoteOutside(PushCampaignId) + ": the stored show time \"" + engine::QuoteOutside(stored) +
                "\" is not a date and time of " +
                (deployment.culture.name.empty() ? std::string("the invariant culture")
                                                 : "culture " + deployment.culture.name) +
                "; no campaign is shown in this run");
    return std::nullopt;
  }
  const LocalDateTime now = deployment.localNow();
  const float days = static_cast<float>(DaysBetween(now, *then));
  // At least two full days must have passed: 1.9 days floors to 1 and is refused, 2.0 floors to 2
  // and passes. A clock set back gives a negative number and is refused too.
  if (std::floor(days) > 1) return true;
  Debugger::Log("Кампания " + engine::QuoteOutside(AppName) + " не будет показана в этот раз");
  return false;
}

// The time is written with the deployment's culture, the same one IsTimeToShow reads it with. Both
// records are stored before DropOldestShown runs, so the new campaign is counted against the limit
// while its id is passed as the one to keep.
void PushCampaign::markAsShowed(engine::PreferenceStore& prefs) const {
  const int count = prefs.GetInt(ShowCountPrefix + PushCampaignId, 0) + 1;
  prefs.SetInt(ShowCountPrefix + PushCampaignId, count);
  const Deployment& deployment = Main::deployment();
  prefs.SetString(ShowTimePrefix + PushCampaignId, FormatGeneral(deployment.culture, deployment.localNow()));
  engine::Log("Сохраняю что кампания " + engine::QuoteOutside(AppName) + " была показана " + std::to_string(count) + " раз");
  DropOldestShown(prefs, PushCampaignId);
}

// Returns the reason an id is refused, or an empty string when it is acceptable. The text
// describes the id without quoting it, so it can be logged as it is.
std::string PushCampaign::IdRefusal(std::string_view id) {
  if (id.size() > kMaxCampaignIdBytes)
    return "an id of " + engine::GroupedNumber(id.size()) + " bytes (longer than " + std::to_string(kMaxCampaignIdBytes) + ")";
  for (std::size_t i = 0; i < id.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = engine::Utf8SequenceAt(id, i, cp);
    // A length of zero marks a malformed sequence. Returning here also keeps the loop moving,
    // since `i` advances only by `len`.
    if (len == 0 || engine::IsTerminalControl(cp)) return "an id holding control characters or bytes that are not UTF-8";
    i += len;
  }
  return {};
}

// Rebuilds the list of known campaigns from the store's keys, as there is no separate index. A
// campaign may have a count, a time or both, and either one is enough to list it. Beyond
// kMaxShownCampaigns the lowest ranks go first and, among those with a readable time, the oldest.
void PushCampaign::DropOldestShown(engine::PreferenceStore& prefs, std::string_view keep) {
  const std::string countPrefix = ShowCountPrefix, timePrefix = ShowTimePrefix;
  struct Shown {
    int rank = 0;  ///< 0: refused id, 1: no readable show time, 2: by its time
    LocalDateTime when;
  };
  std::map<std::string, Shown, std::less<>> shown;
  const Culture& culture = Main::deployment().culture;
  for (const engine::PreferenceStore::Entry& e : prefs.List()) {
    if (e.key.rfind(countPrefix, 0) == 0) {
      // try_emplace leaves an existing entry alone, so a time already read is not lost when the
      // count key comes later in the list.
      shown.try_emplace(e.key.substr(countPrefix.size()));
    } else if (e.key.rfind(timePrefix, 0) == 0) {
      Shown& s = shown[e.key.substr(timePrefix.size())];
      if (const auto t = ParseGeneral(culture, e.value); t && e.type == engine::PreferenceStore::Type::String) {
        s.rank = 2;
        s.when = *t;
      }
    }
  }
  if (shown.size() <= kMaxShownCampaigns) return;
  std::vector<std::pair<std::string, Shown>> order;
  for (auto& [id, s] : shown) {
    // Entries with a readable time already have rank 2; only the others are split here into
    // refused ids (0) and acceptable ones (1).
    if (s.rank == 0) s.rank = IdRefusal(id).empty() ? 1 : 0;
    if (id != keep) order.emplace_back(id, s);
  }
  // Ranks 0 and 1 have no usable time, so their entries compare equal within a rank and the stable
  // sort leaves them in the map's id order. In rank 2, a record of 1 May comes before one of 3
  // May, because the difference of two days is positive.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.second.rank != b.second.rank) return a.second.rank < b.second.rank;
    return a.second.rank == 2 && DaysBetween(b.second.when, a.second.when) > 0;
  });
  // Three ids above the limit means three are dropped. The subtraction cannot wrap, because
  // smaller sets returned earlier.
  const std::size_t drop = shown.size() - kMaxShownCampaigns;
  for (std::size_t i = 0; i < drop && i < order.size(); ++i) {
    prefs.Remove(countPrefix + order[i].first);
    prefs.Remove(timePrefix + order[i].first);
  }
  engine::Log("Push campaigns: the show records of " + std::to_string(std::min(drop, order.size())) +
              " campaigns shown longest ago are dropped, " + std::to_string(kMaxShownCampaigns) + " are kept");
}

// Reads `enabled`, which Initialise::Awake copies into the run, so that has to happen first. The
// subscription is made before the download starts so that the answer cannot be missed.
void PushCampaigns::Start() {
  const MainState& run = Main::Of(services());
  if (!run.enabled || run.ShowedInThisLaunch || !pushCampaignsXMLDownloader) return;
  pushCampaignsXMLDownloader->OnPushCampaignsXMLDownloaded.Subscribe(
      this, [this](const pugi::xml_document& doc) { OnPushCampaignsXMLLoaded(doc); });
  pushCampaignsXMLDownloader->DownloadPushCampaignsXml();
}

// With no screen named in showOver the panel may appear at any time. Otherwise that screen must be
// showing, with no transition under way and no layer above it.
bool PushCampaigns::ReadyToShow() const {
  if (showOver.empty()) return true;
  const engine::Navigation& nav = gameObject()->scene()->navigation();
  return nav.Showing(showOver) && !nav.InTransition() && nav.Layers().empty();
}

void PushCampaigns::Update(float) {
  if (!waiting_ || !pushPanel || !ReadyToShow()) return;
  // Cleared before activation so that the panel is opened once and not again on later frames.
  waiting_ = false;
  pushPanel->SetActive(true);
}

// The handler holds `this`, so it must leave the downloader's list before this component is gone.
void PushCampaigns::OnDestroy() {
  if (pushCampaignsXMLDownloader) pushCampaignsXMLDownloader->OnPushCampaignsXMLDownloaded.Unsubscribe(this);
}

void PushCampaigns::OnPushCampaignsXMLLoaded(const pugi::xml_document& ResultXML) {
  Debugger::Log("Загружен PushCampaigns XML:" + engine::QuoteOutside(OuterXml(ResultXML)));
  auto parsed = XMLParser::ParsePushCampaignXML(ResultXML);
  if (!parsed) {
    // The handler stops at the parse and stays subscribed, as it would after a thrown parse.
    engine::Log("Push campaigns feed not read: " + engine::QuoteOutside(parsed.error));
    return;
  }
  // An earlier feed may have left entries, since the subscription survives a failed parse or an
  // unreadable show time.
  CurrentPushCampaigns.clear();
  // An id becomes part of two store keys: one that could grow the store without end or reach
  // a terminal raw is refused, with one line for the feed.
  std::size_t refused = 0;
  std::string firstRefusal;
  for (PushCampaign& c : *parsed.value) {
    std::string why = PushCampaign::IdRefusal(c.PushCampaignId);
    if (why.empty()) {
      // The campaign is moved out of the parsed list, which is not used again afterwards.
      CurrentPushCampaigns.push_back(std::move(c));
    } else if (refused++ == 0) {
      firstRefusal = std::move(why);
    }
  }
  if (refused > 0)
    engine::Log("Push campaigns feed: " + std::to_string(refused) + (refused == 1 ? " campaign" : " campaigns") +
                " refused, the first for " + firstRefusal);
  for (const PushCampaign& c : CurrentPushCampaigns) {
    const std::optional<bool> show = c.isPassibleToShow(prefs());
    if (!show) return;  // an unreadable show time ends the choice for this run
    if (!*show) continue;
    // Set even when no panel is assigned, because isPassibleToShow has already recorded the
    // showing. PushCampaigns::Start checks it, so no further feed is requested in this launch.
    Main::Of(services()).ShowedInThisLaunch = true;
    // Filled before it shows, so that its first frame already has its texts; it shows over its
    // screen once that is in view (never over the loading overlay or a dialog).
    if (pushPanelScript) {
      pushPanelScript->SetAppName(c.AppName);
      pushPanelScript->SetButtonText(c.ButtonText);
      pushPanelScript->SetButtonURL(c.ButtonURL);
      pushPanelScript->SetPushCampaignId(c.PushCampaignId);
      pushPanelScript->SetAppPromoText(c.PromoText);
      pushPanelScript->SetAppIcon(c.ImageURL);
    }
    if (pushPanel) {
      if (ReadyToShow()) {
        pushPanel->SetActive(true);
      } else {
        waiting_ = true;
        // A still screen runs no frames: the change that makes way for the window asks for one.
        gameObject()->scene()->navigation().Watch(gameObject()->LifeToken(), [this] {
          // The watch outlasts the wait, so the flag is tested to avoid asking for frames once the
          // panel is open.
          if (waiting_) engine().RequestFrame();
        });
      }
    }
    break;
  }
  // Reached when a campaign was chosen or none qualified. Unsubscribing inside the handler is
  // allowed because Event::Raise walks a copy of its list.
  pushCampaignsXMLDownloader->OnPushCampaignsXMLDownloaded.Unsubscribe(this);
}

// A cloned object starts with the original's pointers; the map redirects them to the matching
// copies.
void PushCampaigns::Remap(const engine::CloneMap& map) {
  pushCampaignsXMLDownloader = map.Map(pushCampaignsXMLDownloader);
  pushPanelScript = map.Map(pushPanelScript);
  pushPanel = map.Map(pushPanel);
}

namespace {
// A missing object or one without a Text component is skipped, so a panel may leave out any of its
// labels.
void SetText(engine::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr) t->text = text;
}
}  // namespace

void PushPanel::SetAppName(const std::string& AppNameText) { SetText(AppName, AppNameText); }
void PushPanel::SetButtonText(const std::string& AppButtonString) { SetText(ButtonText, AppButtonString); }
void PushPanel::SetAppPromoText(const std::string& AppPromoString) { SetText(AppPromoText, AppPromoString); }

// The routine keeps a reference to this panel, so it is started with the game object's life token.
// The address is copied into the routine and need not outlive the call.
void PushPanel::SetAppIcon(const std::string& ImageURL) {
  tweens().Start(DownloadImage(*this, AppIcon, ImageURL), gameObject()->LifeToken());
}

// PushCampaignId must be set by now, which is why the panel is filled before it is activated.
void PushPanel::Start() { Reports::ReportPushMessageShowed(services(), PushCampaignId); }

void PushPanel::OpenLink() {
  // openUrl may be unset; the transition is still reported and the window hidden.
  if (services().openUrl) services().openUrl(ButtonURL);
  Reports::ReportPushMessageTransition(services(), PushCampaignId);
  gameObject()->SetActive(false);
}

void PushPanel::CloseWindow() {
  if (closing_) return;  // one flight; a second tap on the way changes nothing
  // The flag needs no reset, since the flight ends by destroying the window.
  closing_ = true;
  tweens().Start(GoHomeAndDie(), gameObject()->LifeToken());
}

// Moves the window towards the coin in steps of one twentieth, one per frame, while each step
// takes 0.05 off its scale; a window at scale 1 is then close to nothing on arrival. Without a
// coin or a canvas it shrinks in place for 20 frames.
engine::Routine PushPanel::GoHomeAndDie() {
  engine::GameObject* window = gameObject();
  auto shrink = [window] {
    window->localScale.x -= 0.05f;
    window->localScale.y -= 0.05f;
  };
  if (const MainState& run = Main::Of(services()); run.ZentorCoin && run.CrosspromoCanvas) {
    const engine::Vec2 coin = ScreenToLocal(*this, *run.CrosspromoCanvas, run.ZentorCoinScreenPosition);
    const engine::Vec2 start = window->localPosition;
    // Positions are computed from the fixed start and offset, not added up from frame to frame, so
    // the path stays a straight line.
    const engine::Vec2 offset = coin - start;
    for (float progress = 0.0f; progress <= 1.0f; progress += 0.05f) {
      window->localPosition = start + offset * progress;
      shrink();
      engine::WaitFrames next{1};
      co_await next;
    }
    // The coin may have gone during the flight.
    if (Coin* zentor = Main::Of(services()).ZentorCoin) zentor->CurrentState = CoinState::QuickTurn;
  } else {
    for (int i = 0; i < 20; ++i) {
      shrink();
      engine::WaitFrames next{1};
      co_await next;
    }
  }
  // This must stay the last step: the panel belongs to the window, so no member may be used
  // afterwards.
  window->scene()->Destroy(window);
}

void PushPanel::Remap(const engine::CloneMap& map) {
  AppIcon = map.Map(AppIcon);
  AppName = map.Map(AppName);
  AppPromoText = map.Map(AppPromoText);
  ButtonText = map.Map(ButtonText);
}

// Waits for a turn, downloads the picture and puts it on the target's Image. On a failed download,
// a target without an Image or a spent budget it returns early and leaves the target's look as it
// was.
engine::Routine DownloadImage(engine::Component& requester, engine::GameObject* target, std::string ImageURL) {
  PictureTurn turn{requester.services()};
  co_await turn;
  engine::http::HttpGet get{requester.services().http, std::move(ImageURL), engine::http::Http::Want::Image};
  engine::http::HttpResult r = co_await get;
  // Given back as soon as the download ends, so that the next waiting picture can start while this
  // one is scaled. The destructor releases as well, which does nothing a second time.
  turn.Release();
  if (!r.ok) {
    Debugger::Log("Picture not loaded: " + engine::QuoteOutside(r.error));
    co_return;
  }
  auto* img = target ? target->GetComponent<engine::Image>() : nullptr;
  // Checked before KeepPicture so that a picture with nowhere to go is not charged to the memory
  // budget.
  if (!img) co_return;
  std::shared_ptr<const engine::Bitmap> kept = KeepPicture(*r.image, *target, requester.services());
  if (!kept) co_return;
  // White leaves the picture's own colours untinted, whatever colour the template used.
  img->color = {1, 1, 1, 1};
  img->sprite = engine::MakeSprite(std::move(kept));
}

}  // namespace Crosspromo
