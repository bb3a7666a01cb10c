/*
 * Builds and runs the more-games panel from two downloaded XML feeds. CrossLinks subscribes to
 * both downloaders and asks for the feeds; the games feed becomes copies of the AppPanel template
 * under AppsContainer, while the banner feed fills a banner object that is already there.
 * StackLayout places the entries, HorizontalLayoutHack moves two of them to a second table, and
 * ScrollList shifts the column as a whole without touching its entries. CrosslinksContainer
 * publishes both panel variants in the shared MainState, where the coin finds them.
 */
#include "crosspromo/cross_links.hpp"

#include <algorithm>
#include <cmath>

#include "crosspromo/downloaders.hpp"
#include "crosspromo/main.hpp"
#include "crosspromo/push_campaign.hpp"
#include "crosspromo/reports.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/outside_text.hpp"
#include "engine/ui.hpp"

namespace Crosspromo {
namespace {
void SetText(engine::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr) t->text = text;
}
void Open(engine::Component& c, const std::string& url) {
  if (c.services().openUrl) c.services().openUrl(url);
}
}  // namespace

// Subscribes to the events before asking for the feeds, so a result that arrives at once still
// finds its handler. Until the games feed answers, the panel shows the loading rings and hides the
// no-connection notice.
void CrossLinks::Start() {
  if (LoadingAnimation) LoadingAnimation->SetActive(true);
  if (NoConnection) NoConnection->SetActive(false);
  if (crossLinksXMLDownloader) {
    crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Subscribe(
        this, [this](const pugi::xml_document& d) { OnCrossLinksXMLLoaded(d); });
    crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Subscribe(this, [this] { OnCrossLinksXmlDownloadFailed(); });
  }
  if (bannerXMLDownloader)
    bannerXMLDownloader->OnBannerXMLDownloaded.Subscribe(this, [this](const pugi::xml_document& d) { OnBannerXMLLoaded(d); });
  if (crossLinksXMLDownloader) crossLinksXMLDownloader->DownloadCrossLinksXml();
  if (bannerXMLDownloader) bannerXMLDownloader->DownloadBannerXml();
}

// The handlers capture this panel's address, so they must be gone before the panel is. The panel
// itself is the key they were subscribed under.
void CrossLinks::OnDestroy() {
  if (crossLinksXMLDownloader) {
    crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Unsubscribe(this);
    crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Unsubscribe(this);
  }
  if (bannerXMLDownloader) bannerXMLDownloader->OnBannerXMLDownloaded.Unsubscribe(this);
}

void CrossLinks::OnCrossLinksXMLLoaded(const pugi::xml_document& ResultXML) {
  Debugger::Log("Загружен CrossLinks XML:" + engine::QuoteOutside(OuterXml(ResultXML)));
  if (LoadingAnimation) LoadingAnimation->SetActive(false);
  auto parsed = XMLParser::ParseCrossLinksXML(ResultXML);
  if (!parsed) {
    engine::Log("Cross links feed not read: " + engine::QuoteOutside(parsed.error));
    // Leaves before the unsubscribe below, so the handler stays bound after a feed that could not
    // be parsed.
    return;
  }
  CurrentCrossLinks = std::move(*parsed.value);
  if (CurrentCrossLinks.size() > kMaxGameEntries)
    engine::Log("Cross links feed: " + std::to_string(CurrentCrossLinks.size()) + " games, the first " +
                std::to_string(kMaxGameEntries) + " are shown");
  std::size_t built = 0;
  for (const CrossLink& link : CurrentCrossLinks) {
    // The count is compared before it goes up: the 50th game sees 49 and is built, the 51st sees
    // 50 and ends the loop. Without a template or a container nothing is built.
    if (!AppPanel || !AppsContainer || built++ == kMaxGameEntries) break;
    engine::GameObject* entry = gameObject()->scene()->Instantiate(AppPanel, AppsContainer);
    entry->SetActive(true);
    if (auto* p = entry->GetComponent<CrossLinksAppPanel>()) {
      p->SetAppName(link.AppName);
      p->SetBundleName(link.BundleName);
      p->SetAppPromoText(link.PromoText);
      p->SetAppIcon(link.ImageURL);
      p->SetButtonURL(link.ButtonURL);
    }
  }
  // Places the new entries now instead of at the layout's next Update.
  if (auto* layout = AppsContainer ? AppsContainer->GetComponent<StackLayout>() : nullptr) layout->Arrange();
  // One good feed is enough: a second run of this handler would append the same games again.
  crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Unsubscribe(this);
  // The object's name selects the landscape variant, so renaming that object would leave the side
  // table empty.
  if (gameObject()->name == "CrossLinksHorizontal")
    if (auto* hack = gameObject()->GetComponent<HorizontalLayoutHack>()) hack->MoveTwoAppsToSideTable();
}

void CrossLinks::OnBannerXMLLoaded(const pugi::xml_document& ResultXML) {
  Debugger::Log("Загружен Banner XML:" + engine::QuoteOutside(OuterXml(ResultXML)));
  // Unbound before parsing, so the first banner document is the only one handled, readable or not.
  bannerXMLDownloader->OnBannerXMLDownloaded.Unsubscribe(this);
  auto parsed = XMLParser::ParseBannerXML(ResultXML);
  if (!parsed) {
    engine::Log("Banner feed not read: " + engine::QuoteOutside(parsed.error));
    return;
  }
  CurrentBanner = std::move(*parsed.value);
  // The namespace is needed because the member BannerPanel hides the class of the same name here.
  if (auto* b = BannerPanel ? BannerPanel->GetComponent<Crosspromo::BannerPanel>() : nullptr) {
    b->SetBannerImage(CurrentBanner.ImageURL);
    b->SetButtonURL(CurrentBanner.ButtonURL);
    b->SetBundleName(CurrentBanner.BundleName);
  }
}

void CrossLinks::OnCrossLinksXmlDownloadFailed() {
  if (LoadingAnimation) LoadingAnimation->SetActive(false);
  if (NoConnection) NoConnection->SetActive(true);
}

void CrossLinks::ClosePanel() { gameObject()->SetActive(false); }

void CrossLinks::pushTwitterButton() {
  gameObject()->SetActive(false);
  Open(*this, Main::Of(services()).twitterLink);
}

void CrossLinks::pushFacebookButton() {
  gameObject()->SetActive(false);
  Open(*this, Main::Of(services()).facebookLink);
}

// Swaps each pointer for its counterpart in the cloned tree. A new pointer field has to be added
// here too, or a copy would go on using the original's object.
void CrossLinks::Remap(const engine::CloneMap& map) {
  crossLinksXMLDownloader = map.Map(crossLinksXMLDownloader);
  bannerXMLDownloader = map.Map(bannerXMLDownloader);
  AppsContainer = map.Map(AppsContainer);
  AppPanel = map.Map(AppPanel);
  BannerPanel = map.Map(BannerPanel);
  LoadingAnimation = map.Map(LoadingAnimation);
  NoConnection = map.Map(NoConnection);
}

void CrossLinksAppPanel::SetAppName(const std::string& AppNameText) { SetText(AppName, AppNameText); }
void CrossLinksAppPanel::SetAppPromoText(const std::string& AppPromoString) { SetText(AppPromoText, AppPromoString); }

void CrossLinksAppPanel::SetAppIcon(const std::string& ImageURL) {
  tweens().Start(DownloadImage(*this, AppIcon, ImageURL), gameObject()->LifeToken());
}

void CrossLinksAppPanel::OpenLink() {
  // Reported before the link opens, since opening it may take the player out of the game.
  Reports::ReportCrossLnikTransition(services(), BundleName);
  Open(*this, ButtonURL);
}

void CrossLinksAppPanel::Awake() {
  if (auto* b = gameObject()->GetComponent<engine::Button>()) b->onClick.push_back([this] { OpenLink(); });
}

void CrossLinksAppPanel::Remap(const engine::CloneMap& map) {
  AppIcon = map.Map(AppIcon);
  AppName = map.Map(AppName);
  AppPromoText = map.Map(AppPromoText);
}

void BannerPanel::SetBannerImage(const std::string& ImageURL) {
  tweens().Start(DownloadImage(*this, gameObject(), ImageURL), gameObject()->LifeToken());
}

void BannerPanel::OpenLink() {
  Reports::ReportBannerTransition(services(), BundleName);
  // The address is empty until the banner feed has filled it; a press before that opens nothing.
  if (!ButtonURL.empty()) Open(*this, ButtonURL);
}

// Moves the first two entries in feed order; with fewer than two, both tables stay as they are.
void HorizontalLayoutHack::MoveTwoAppsToSideTable() {
  if (!CommonAppsTable || !SideAppsTable || CommonAppsTable->children().size() < 2) return;
  for (int i = 0; i < 2; ++i) {
    // Takes the front both times: reparenting removes the entry from this list, so the second game
    // has become the first.
    engine::GameObject* entry = CommonAppsTable->children().front().get();
    // Read before the parent changes, because the same local position means another place under
    // the new parent.
    const engine::Vec2 world = entry->WorldPosition();
    entry->SetParent(SideAppsTable);
    entry->SetWorldPosition(world);
  }
  for (engine::GameObject* table : {CommonAppsTable, SideAppsTable})
    if (auto* layout = table->GetComponent<StackLayout>()) layout->Arrange();
}

void HorizontalLayoutHack::Remap(const engine::CloneMap& map) {
  CommonAppsTable = map.Map(CommonAppsTable);
  SideAppsTable = map.Map(SideAppsTable);
}

void CrosslinksContainer::Awake() {
  MainState& run = Main::Of(services());
  run.CrosslinksHorizontal = CrossLinksHorizontal;
  run.CrosslinksVertical = CrossLinksVertical;
}

void CrosslinksContainer::OnDestroy() {
  MainState* run = Main::Find(*this);
  if (!run) return;
  // Each slot is cleared only if it still holds this container's panel, so one published later by
  // another container survives.
  if (run->CrosslinksHorizontal == CrossLinksHorizontal) run->CrosslinksHorizontal = nullptr;
  if (run->CrosslinksVertical == CrossLinksVertical) run->CrosslinksVertical = nullptr;
}

// Reads the switches each time the bar is enabled, so a value changed while it was hidden shows at
// the next opening.
void ButtonsBar::OnEnable() {
  const MainState& run = Main::Of(services());
  if (twitterButton) twitterButton->SetActive(run.twitterButton);
  if (facebookButton) facebookButton->SetActive(run.facebookButton);
}

void ButtonsBar::Remap(const engine::CloneMap& map) {
  twitterButton = map.Map(twitterButton);
  facebookButton = map.Map(facebookButton);
}

void LoadingAnimation::Update(float dt) {
  // Falling angles turn the ring clockwise: the outer one needs 3.6 s for a turn, the inner one
  // 4.5 s. fmod keeps the sign, so the angles stay between -360 and 0 and lose no precision over a
  // long wait.
  OuterAngle = std::fmod(OuterAngle - 100.0f * dt, 360.0f);
  InnerAngle = std::fmod(InnerAngle - 80.0f * dt, 360.0f);
  // Each ring's dots sit around its centre; turning the ring moves them along the circle.
  for (auto [ring, angle] : {std::pair{OuterCircle, OuterAngle}, std::pair{InnerCircle, InnerAngle}}) {
    if (!ring) continue;
    const auto& dots = ring->children();
    const float radius = ring->size.x * 0.5f;
    for (std::size_t i = 0; i < dots.size(); ++i) {
      // Spreads the dots evenly from the ring's angle: with 4 dots and an angle of -100, dot 1
      // sits at -100 + 90 = -10 degrees.
      const float a = (angle + 360.0f * static_cast<float>(i) / static_cast<float>(dots.size())) * 3.14159265f / 180.0f;
      dots[i]->localPosition = {radius * std::cos(a), radius * std::sin(a)};
    }
  }
  // Drawn as often as the dots visibly move (a few pixels a step), not at the display's rate:
  // while a request hangs the rings may turn for a long time.
  engine().RequestFrameIn(1.0 / kLoadingStepsPerSecond);
}

void LoadingAnimation::Remap(const engine::CloneMap& map) {
  OuterCircle = map.Map(OuterCircle);
  InnerCircle = map.Map(InnerCircle);
}

void StackLayout::Update(float) { Arrange(); }

// Places children by index alone, so an inactive child still takes up a slot. With the default
// spacing the third child lies 240 below the start. As this runs every frame, a child's own
// position cannot be used to scroll it.
void StackLayout::Arrange() {
  const auto& kids = gameObject()->children();
  for (std::size_t i = 0; i < kids.size(); ++i)
    kids[i]->localPosition = start + spacing * static_cast<float>(i);
}

void ScrollList::Awake() {
  if (auto* view = gameObject()->GetComponent<engine::ScrollView>()) {
    view->vertical = true;
    view->horizontal = false;
    // The scroll view only reports drags; Apply moves the column, so wheel, drag and focus all
    // share one offset and one limit.
    view->moveContent = false;
    // A finger moving up takes the column up with it.
    view->onDrag = [this](engine::Vec2, engine::Vec2 delta) { ScrollBy(delta.y); };
  }
}

void ScrollList::Remap(const engine::CloneMap& map) { content = map.Map(content); }

// Measures how far the lowest active entry reaches below the window. For a window of 400 and five
// entries 100 high, centred from 150 down in steps of 120, the lowest edge is -380: the column
// needs 200 + 380 = 580, so it can scroll 180. With no content or no active entry the result is 0.
float ScrollList::MaxOffset() const {
  if (!content) return 0.0f;
  float top = 0.0f, bottom = 0.0f;
  bool any = false;
  for (const auto& child : content->children()) {
    if (!child->activeSelf()) continue;
    // Where the layout puts it, scrolled or not.
    const float y = child->localPosition.y, h = child->size.y * child->localScale.y;
    top = any ? std::max(top, y + h / 2) : y + h / 2;
    // The first active entry sets the edge outright; comparing it with the initial 0 would give a
    // false bottom for a column that ends above the centre.
    bottom = any ? std::min(bottom, y - h / 2) : y - h / 2;
    any = true;
  }
  if (!any) return 0.0f;
  const float window = gameObject()->size.y;
  // The column starts at the window's top edge; what runs past its bottom can be scrolled to.
  return std::max(0.0f, (window / 2 - bottom) - window);
}

void ScrollList::ScrollBy(float dy) {
  offset += dy;
  Apply();
}

void ScrollList::Apply() {
  // Clamped on every Update as well, so the column slides back when entries leave and the limit
  // shrinks. The offset is written straight into the content's y, which therefore has to rest at
  // 0.
  offset = std::clamp(offset, 0.0f, MaxOffset());
  // A frame is requested only for a real move, so a still list causes no redraws.
  if (content && content->localPosition.y != offset) {
    content->localPosition.y = offset;
    engine().RequestFrame();
  }
}

void ScrollList::Update(float) {
  engine::Engine& eng = engine();
  // Positive notches lead back to the first entry: one notch at offset 100 gives 30.
  if (const int notches = eng.WheelNotches()) offset -= static_cast<float>(notches) * wheelStep;
  // An entry the keyboard focus lands on is scrolled into the window.
  const engine::Button* focused = eng.focus().Shown(*gameObject()->scene());
  // Only a change of focus scrolls. Otherwise a focused entry would pull the column back each time
  // the player dragged or wheeled it out of sight.
  const bool moved = focused != followed_;
  followed_ = focused;
  if (const engine::Button* b = focused; b && moved && content) {
    // Climbs from the button to the entry directly under the content; it ends at null when the
    // focus is outside this list.
    const engine::GameObject* entry = b->gameObject();
    while (entry && entry->parent() != content) entry = entry->parent();
    if (entry) {
      const float window = gameObject()->size.y;
      const float h = entry->size.y * entry->localScale.y;
      const float y = entry->localPosition.y + offset;  // in the window, centre at 0
      if (y + h / 2 > window / 2) offset -= y + h / 2 - window / 2;
      // Scrolls just far enough to show the whole entry: in a window of 400, one 100 high at y
      // -210 ends at -260, so the offset grows by 60. Apply then limits the result.
      if (y - h / 2 < -window / 2) offset += -window / 2 - (y - h / 2);
    }
  }
  Apply();
}

}  // namespace Crosspromo
