#include "crosspromo/crosspromo_scene.hpp"

#include <algorithm>

#include "crosspromo/coin.hpp"
#include "crosspromo/cross_links.hpp"
#include "crosspromo/downloaders.hpp"
#include "crosspromo/main.hpp"
#include "crosspromo/push_campaign.hpp"
#include "engine/ui.hpp"
#include "engine/widgets.hpp"

namespace Crosspromo {
namespace {

namespace w = engine::widgets;
using engine::GameObject;
using engine::Vec2;

constexpr engine::Color kInk{0.27f, 0.16f, 0.08f, 1};
constexpr engine::Color kSoftInk{0.45f, 0.33f, 0.22f, 1};
constexpr engine::Color kShade{0.05f, 0.03f, 0.02f, 0.62f};

/// One game's row: icon, name, promotional text; the whole row is the button.
GameObject* AddEntryTemplate(GameObject* parent, Vec2 size) {
  engine::Button* b = w::AddButton(parent, "AppPanel", {0, 0}, size, "crosspromo/art/entry.svg");
  GameObject* entry = b->gameObject();
  auto* panel = entry->AddComponent<CrossLinksAppPanel>();
  const float icon = size.y - 24;
  panel->AppIcon = w::AddImage(entry, "AppIcon", {-size.x * 0.5f + 12 + icon * 0.5f, 0}, {icon, icon},
                               "crosspromo/art/icon_placeholder.svg")->gameObject();
  const float textX = -size.x * 0.5f + 24 + icon;
  const float textW = size.x - 36 - icon;
  panel->AppName = w::AddText(entry, "AppName", {textX + textW * 0.5f, size.y * 0.2f}, {textW, size.y * 0.34f}, "",
                              {.size = size.y * 0.22f, .color = kInk, .bold = true, .align = engine::TextAlign::Left})
                       ->gameObject();
  panel->AppPromoText = w::AddText(entry, "AppPromoText", {textX + textW * 0.5f, -size.y * 0.18f},
                                   {textW, size.y * 0.42f}, "",
                                   {.size = size.y * 0.15f, .color = kSoftInk, .bold = false, .align = engine::TextAlign::Left})
                            ->gameObject();
  entry->SetActive(false);
  return entry;
}

/// A column of game entries (`rowH` tall, `step` apart from the top) in a window of `size` at
/// `pos` that scrolls when they do not fit. Returns the column, which receives the entries.
GameObject* AddScrollingColumn(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float rowH, float step) {
  GameObject* window = w::AddImage(parent, name + "Window", pos, size, "", w::kClear, true)->gameObject();
  window->AddComponent<engine::ClipRect>();
  window->AddComponent<engine::ScrollView>();
  auto* scroll = window->AddComponent<ScrollList>();
  GameObject* column = w::AddNode(window, name, {0, 0}, size);
  auto* layout = column->AddComponent<StackLayout>();
  layout->start = {0, size.y / 2 - rowH / 2};
  layout->spacing = {0, -step};
  scroll->content = column;
  return column;
}

struct PanelParts {
  CrossLinks* links = nullptr;
  GameObject* body = nullptr;
};

/// A panel variant: shade, paper, title, close button, banner, game tables, loading indicator,
/// no-connection element and the social buttons. `paper` is its size; `banner` the banner's place.
PanelParts AddPanel(GameObject* canvas, const std::string& name, Vec2 paper, Vec2 bannerPos, Vec2 bannerSize,
                    Vec2 barPos) {
  PanelParts p;
  GameObject* root = w::AddImage(canvas, name, {0, 0}, canvas->size, "", kShade, true)->gameObject();
  root->AddComponent<engine::WindowFill>()->mode = engine::WindowFill::Mode::Stretch;
  p.links = root->AddComponent<CrossLinks>();
  p.links->crossLinksXMLDownloader = root->AddComponent<CrossLinksXMLDownloader>();
  p.links->bannerXMLDownloader = root->AddComponent<BannerXMLDownloader>();
  GameObject* body = w::AddImage(root, "Paper", {0, 0}, paper, "crosspromo/art/panel.svg", w::kWhite, true)->gameObject();
  body->AddComponent<engine::LeastSize>();  // legible in a small window where it has room
  p.body = body;
  const float top = paper.y * 0.5f;
  // The paper's title band is its top tenth.
  const float band = top - paper.y * 0.05f;
  w::AddLabel(body, "Title", {0, band}, {paper.x - 160, 70}, {"CrossPromoMoreGames", "More games"}, {.size = 40});
  // Its finger's target keeps a finger's gap from the paper's edges.
  constexpr float kInset = w::kFingerTarget / 2 + w::kFingerGap;
  w::AddButton(body, "Close", {paper.x * 0.5f - kInset, std::min(band, top - kInset)}, {72, 72}, "art/icon_close.svg",
               [links = p.links] { links->ClosePanel(); });

  engine::Button* banner = w::AddButton(body, "Banner", bannerPos, bannerSize, "crosspromo/art/banner_placeholder.svg");
  auto* bannerPanel = banner->gameObject()->AddComponent<BannerPanel>();
  banner->onClick.push_back([bannerPanel] { bannerPanel->OpenLink(); });
  p.links->BannerPanel = banner->gameObject();

  // Loading and no connection take the place of the games list.
  GameObject* loading = w::AddNode(body, "LoadingAnimation", {0, -60}, {120, 120});
  auto* anim = loading->AddComponent<LoadingAnimation>();
  anim->OuterCircle = w::AddNode(loading, "OuterCircle", {0, 0}, {120, 120});
  anim->InnerCircle = w::AddNode(loading, "InnerCircle", {0, 0}, {60, 60});
  for (int i = 0; i < 8; ++i)
    w::AddImage(anim->OuterCircle, "Dot", {}, {22, 22}, "crosspromo/art/dot.svg", {1, 1, 1, 0.3f + 0.7f * i / 7.0f});
  for (int i = 0; i < 5; ++i)
    w::AddImage(anim->InnerCircle, "Dot", {}, {16, 16}, "crosspromo/art/dot.svg", {0.9f, 0.75f, 0.3f, 0.4f + 0.6f * i / 4.0f});
  loading->SetActive(false);
  p.links->LoadingAnimation = loading;

  GameObject* none = w::AddNode(body, "NoConnection", {0, -60}, {paper.x - 80, 260});
  w::AddImage(none, "Icon", {0, 50}, {140, 140}, "crosspromo/art/no_connection.svg");
  w::AddLabel(none, "Text", {0, -60}, {paper.x - 80, 60}, {"CrossPromoNoConnection", "No connection"},
              {.size = 34, .color = kSoftInk});
  none->SetActive(false);
  p.links->NoConnection = none;

  GameObject* bar = w::AddNode(body, "ButtonsBar", barPos, {260, 100});
  auto* buttons = bar->AddComponent<ButtonsBar>();
  buttons->twitterButton = w::AddButton(bar, "Twitter", {-60, 0}, {92, 92}, "crosspromo/art/social_twitter.svg",
                                        [links = p.links] { links->pushTwitterButton(); })
                               ->gameObject();
  buttons->facebookButton = w::AddButton(bar, "Facebook", {60, 0}, {92, 92}, "crosspromo/art/social_facebook.svg",
                                         [links = p.links] { links->pushFacebookButton(); })
                                ->gameObject();
  root->SetActive(false);
  return p;
}

}  // namespace

CrosspromoObjects AddCrosspromo(GameObject* root, const SceneSettings& settings) {
  CrosspromoObjects out;
  const Vec2 canvasSize = root->size.x > 0 ? root->size : Vec2{720, 1280};

  auto* init = w::AddNode(root, "Initialise", {0, 0})->AddComponent<Initialise>();
  init->crossPromoEnabled = settings.crossPromoEnabled;
  init->debugOn = settings.debugOn;
  init->androidBundleId = settings.androidBundleId;
  init->iosBundleId = settings.iosBundleId;

  GameObject* canvas = w::AddNode(root, "CrosspromoCanvas", {0, 0}, canvasSize);
  canvas->AddComponent<CrosspromoCanvas>();
  out.canvas = canvas;

  // The coin shows only while its screen does.
  if (settings.coinScreen) {
    GameObject* holder = w::AddNode(canvas, "CoinHolder", {0, 0});
    // On its screen, so that the screen's dialogs cover it; it wakes (and takes its place for the
    // push window's flight) only once the screen is in view, never while the screen is parked.
    out.coin = AddCoin(settings.coinScreen, settings.coinPosition);
    auto* follow = holder->AddComponent<ShowWithScreen>();
    follow->screen = settings.coinScreen;
    follow->target = out.coin->gameObject();
    out.coin->gameObject()->SetActive(false);
  }

  // Portrait: a tall paper with the banner on top and one column of games.
  // Five games fit between the banner and the social buttons; more scroll. The social buttons
  // keep a finger's gap from the list above them and from the paper's edge.
  PanelParts v = AddPanel(canvas, "CrossLinksVertical", {660, 1140}, {0, 363}, {600, 160}, {0, -497});
  GameObject* list = AddScrollingColumn(v.body, "AppsContainer", {0, -87}, {600, 694}, 128, 140);
  v.links->AppsContainer = list;
  v.links->AppPanel = AddEntryTemplate(v.body, {600, 128});
  out.vertical = v.links;

  // Landscape: a wide paper inside the canvas, two tables side by side under a wide banner.
  // Three games fit in each table; the common table scrolls the rest. Close, banner, tables and
  // social buttons a finger's gap apart.
  PanelParts h = AddPanel(canvas, "CrossLinksHorizontal", {700, 740}, {0, 186}, {640, 120}, {0, -256});
  GameObject* common = AddScrollingColumn(h.body, "CommonAppsTable", {170, -42}, {320, 300}, 92, 100);
  GameObject* side = AddScrollingColumn(h.body, "SideAppsTable", {-170, -42}, {320, 300}, 92, 100);
  auto* hack = h.links->gameObject()->AddComponent<HorizontalLayoutHack>();
  hack->CommonAppsTable = common;
  hack->SideAppsTable = side;
  h.links->AppsContainer = common;
  h.links->AppPanel = AddEntryTemplate(h.body, {320, 92});
  out.horizontal = h.links;

  auto* container = canvas->AddComponent<CrosslinksContainer>();
  container->CrossLinksVertical = v.links->gameObject();
  container->CrossLinksHorizontal = h.links->gameObject();

  // The push window: a card over the game, its own shade-less paper so the flight reads.
  GameObject* window = w::AddImage(canvas, "PushPanel", {0, 40}, {600, 720}, "crosspromo/art/panel.svg", w::kWhite, true)
                           ->gameObject();
  auto* push = window->AddComponent<PushPanel>();
  // While it shows, a tap beside it lands here and does nothing: the game under it waits.
  w::AddImage(window, "Modal", {0, -40}, canvasSize, "", w::kClear, true);
  // Every text keeps to its box, also while the window shrinks on its way to the coin.
  auto boxed = [](engine::Text* t) {
    t->gameObject()->AddComponent<engine::ClipRect>();
    return t->gameObject();
  };
  // On the paper's title band (its top 71 units).
  boxed(w::AddLabel(window, "Title", {0, 324}, {440, 66}, {"CrossPromoNewGame", "New game!"}, {.size = 40}));
  push->AppIcon = w::AddImage(window, "AppIcon", {0, 120}, {240, 240}, "crosspromo/art/icon_placeholder.svg")->gameObject();
  push->AppName = boxed(w::AddText(window, "AppName", {0, -40}, {540, 70}, "", {.size = 38, .color = kInk}));
  push->AppPromoText =
      boxed(w::AddText(window, "AppPromoText", {0, -130}, {520, 110}, "", {.size = 26, .color = kSoftInk, .bold = false}));
  engine::Button* action = w::AddPillButton(window, "Action", {0, -270}, {360, 110}, "green", {"", ""},
                                            [push] { push->OpenLink(); });
  push->ButtonText = action->gameObject()->Find("Caption");
  if (auto* caption = push->ButtonText ? push->ButtonText->GetComponent<engine::Text>() : nullptr) boxed(caption);
  w::AddButton(window, "Close", {246, 310}, {72, 72}, "art/icon_close.svg", [push] { push->CloseWindow(); });
  window->SetActive(false);
  out.pushWindow = push;

  auto* chooser = w::AddNode(canvas, "PushCampaigns", {0, 0})->AddComponent<PushCampaigns>();
  chooser->pushCampaignsXMLDownloader = chooser->gameObject()->AddComponent<PushCampaignsXMLDownloader>();
  chooser->pushPanelScript = push;
  chooser->pushPanel = window;
  out.push = chooser;
  return out;
}

void ShowWithScreen::Update(float) {
  if (!screen || !target) return;
  const auto* group = screen->GetComponent<engine::PanelGroup>();
  const int shown = screen->activeInHierarchy() && screen->localPosition == Vec2{0, 0} && (!group || group->alpha > 0);
  if (shown != shown_) target->SetActive(shown != 0);
  shown_ = shown;
}

Coin* AddCoin(GameObject* parent, Vec2 pos) {
  engine::Button* b = w::AddButton(parent, "CrossPromoCoin", pos, {110, 110}, "");
  b->gameObject()->GetComponent<engine::Image>()->color = w::kClear;  // the face below is what shows
  GameObject* face = w::AddImage(b->gameObject(), "CoinFace", {0, 0}, {110, 110}, "crosspromo/art/coin.svg")->gameObject();
  auto* coin = b->gameObject()->AddComponent<Coin>();
  coin->animation = face->AddComponent<CoinSpin>();
  b->onClick.push_back([coin] { coin->OpenCrosslinksPanel(); });
  return coin;
}

}  // namespace Crosspromo
