/*
 * Builds the object trees of the screens and dialogs around the table, and hands each controller
 * the objects it works on. A builder adds a root, puts its controller on it, adds pictures, labels
 * and buttons, then stores pointers to them in the controller's fields. Taps run back the other
 * way: button callbacks hold the raw controller pointer and call its methods. Positions are
 * offsets from the parent's centre on a 720 x 1280 canvas, and later siblings draw over earlier
 * ones, so the order of the calls matters. Dialogs also register with MarkLayer what the back key
 * does.
 */
#include "scenes/screens.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "AdMobWrapper/admob_banner.hpp"
#include "audio/sound_controller.hpp"
#include "engine/navigation.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"
#include "engine/widgets.hpp"
#include "names/navigation_names.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/board/view/top_object_controller.hpp"
#include "game/flow/screens/home_controller.hpp"
#include "game/flow/screens/level_controller.hpp"
#include "game/flow/screens/loading_controller.hpp"
#include "game/flow/screens/pause_game_controller.hpp"
#include "game/flow/screens/tip_controller.hpp"
#include "game/flow/screens/win_game_controller.hpp"
#include "scenes/play_screen.hpp"
#include "settings/setting_sound_controller.hpp"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::widgets::AddButton;
using engine::widgets::AddImage;
using engine::widgets::AddLabel;
using engine::widgets::AddNode;
using engine::widgets::AddPillButton;
using engine::widgets::AddRoundButton;
using engine::widgets::AddText;
using engine::widgets::Caption;
using engine::widgets::kInk;
using engine::widgets::kWhite;
using engine::widgets::TextStyle;

// Dark brown for text that lies straight on a background picture, as the loading text and the page
// number do; text on dialog paper takes kInk.
constexpr Color kShadowInk{0.35f, 0.18f, 0.05f, 1};

TextStyle Ink(float size, bool bold = false) { return {.size = size, .color = kInk, .bold = bold}; }

// The waiting indicator: a ring of dots that breathes while it is shown (no rotation here: the
// breathing reads as "busy" just as well).
GameObject* AddWaitIndicator(GameObject* parent, std::string name, Vec2 pos, float size) {
  GameObject* o = AddImage(parent, std::move(name), pos, {size, size}, "art/loading.svg")->gameObject();
  auto* anim = o->AddComponent<engine::Animation>();
  anim->duration = 0.8f;
  anim->loop = true;
  // One sine period spans the 0.8 s loop, so the end meets the start without a jump. The scale is
  // 0.85 at t = 0, 1.0 at 0.2 and 0.7 at 0.6. The 0.8 here repeats `duration`: change both
  // together or the loop jerks.
  anim->onSample = [o](float t) {
    const float s = 0.85f + 0.15f * std::sin(t / 0.8f * 6.2831853f);
    o->localScale = {s, s};
  };
  // Starts hidden; the controller that receives the pointer has to switch it on while something is
  // pending.
  o->SetActive(false);
  return o;
}

// The music and effects on/off pair, each showing its own state's picture.
audio::SoundController* AddSoundToggles(GameObject* parent, Vec2 musicAt, Vec2 soundAt, float size) {
  // The holder sits at the parent's origin, so `musicAt` and `soundAt` read as positions in the
  // parent. It also carries the controller, which keeps controller and buttons in one subtree for
  // the pointers captured below.
  GameObject* holder = AddNode(parent, "SoundToggles", {0, 0});
  auto* toggles = holder->AddComponent<audio::SoundController>();
  auto music = engine::widgets::AddTwoStateButton(holder, "MusicToggle", musicAt, size, "blue", "art/icon_music_on.svg",
                                                  "art/icon_music_off.svg", [toggles] { toggles->MusicControll(); });
  auto sound = engine::widgets::AddTwoStateButton(holder, "SoundToggle", soundAt, size, "blue", "art/icon_sound_on.svg",
                                                  "art/icon_sound_off.svg", [toggles] { toggles->SoundControll(); });
  // The buttons need the controller for their callbacks and the controller needs the buttons' two
  // states, so these fields can be filled only after both buttons exist.
  toggles->musicOnn = music.on;
  toggles->musicOff = music.off;
  toggles->soundOnn = sound.on;
  toggles->soundOff = sound.off;
  return toggles;
}

// Digit pictures in order, so that index i holds the picture of digit i. Shared by the level
// buttons and the pause dialog.
std::vector<engine::SpriteRef> Digits() {
  std::vector<engine::SpriteRef> d;
  for (int i = 0; i < 10; ++i) d.push_back(engine::MakeSprite("art/digit_" + std::to_string(i) + ".svg"));
  return d;
}

// A check box with its tick laid over it.
engine::Image* AddCheckBox(GameObject* parent, std::string name, Vec2 pos, std::function<void()> onClick) {
  // The tick is a child of the box, and the tick is what gets returned: callers show or hide it
  // without touching the box. BuildPauseDialog reaches the box again through the tick's parent, so
  // keep this nesting.
  engine::Button* box = AddButton(parent, std::move(name), pos, {64, 64}, "art/checkbox.svg", std::move(onClick));
  return AddImage(box->gameObject(), "Tick", {0, 0}, {64, 64}, "art/checkbox_tick.svg");
}

}  // namespace

// Each entry pairs a translation key with its English text, and the order of the entries is the
// page order. Costs and scores are spelled out in the sentences, so a change to those rules has to
// be made here, and in the translations, by hand.
std::vector<Caption> TipTexts() {
  return {
      {"TIP_1", "Tap two free cards with the same picture to take them off the table. Clear the table to win."},
      {"TIP_2", "A card is free when no card lies on it and it is not hemmed in on both its left and its right. "
                "Locked cards are shaded."},
      {"TIP_3", "Cards lie on up to four layers. Take the top ones first: every pair you take can free the cards "
                "below and beside it."},
      {"TIP_4", "Stuck? The hint shows a pair (60 points), the shuffle deals the pictures anew (60 points), undo "
                "takes matches back, and highlight shades locked cards but doubles the drain."},
      {"TIP_5", "The score starts at 6000 and drains by a point a second; each pair adds 10. A high score at the "
                "end earns up to three stars."},
  };
}

// ---- Loading overlay ---------------------------------------------------------------------------

game::flow::screens::LoadingController* BuildLoadingOverlay(GameObject* parent) {
  // Same canvas size, background, logo and title places as BuildHomeScreen, so at the design size
  // the picture does not jump when the overlay gives way to the home screen. Move them in both
  // builders together.
  GameObject* overlay = AddNode(parent, "Loading", {0, 0}, {720, 1280});
  overlay->AddComponent<engine::PanelGroup>();
  // Opaque and taking every tap: nothing below moves while a transition runs.
  AddImage(overlay, "LoadingBg", {0, 0}, {720, 1280}, "art/bg_home.svg", kWhite, true)->gameObject()->AddComponent<engine::WindowFill>();
  AddImage(overlay, "LoadingLogo", {0, 260}, {560, 360}, "art/logo.svg");
  AddLabel(overlay, "LoadingTitle", {0, 148}, {480, 64}, {"GAME_TITLE", "Tile Match"}, {.size = 46, .color = kWhite});
  AddLabel(overlay, "LoadingText", {0, -230}, {480, 50}, {"LOADING", "Loading..."}, {.size = 36, .color = kShadowInk});
  AddImage(overlay, "LoadingTrack", {0, -300}, {480, 43}, "art/slider_track.svg");
  auto* loading = overlay->AddComponent<game::flow::screens::LoadingController>();
  // Lies exactly over the track, with the same centre and size, and starts at fill 0, so the empty
  // track is what shows first. Progress is drawn by raising fillAmount, not by resizing the image.
  loading->SliderBar = AddImage(overlay, "LoadingBar", {0, -300}, {480, 43}, "art/slider_fill.svg");
  loading->SliderBar->fillAmount = 0;
  return loading;
}

// ---- Home and quit -----------------------------------------------------------------------------

game::flow::screens::HomeController* BuildHomeScreen(GameObject* parent, GameObject* settings) {
  // The settings dialog is built elsewhere and only linked here, so it must exist before this
  // call. The quit dialog, in contrast, belongs to this screen and is added after the buttons so
  // that it covers them.
  GameObject* screen = engine::widgets::AddScreen(parent, "Home")->gameObject();
  auto* home = screen->AddComponent<game::flow::screens::HomeController>();
  home->PopupSetting = settings;
  // A wide window that shows the canvas small puts the title beside the buttons; a tall phone's
  // height goes between the rows.
  auto* wide = screen->AddComponent<engine::SideBySide>();
  screen->AddComponent<engine::SpreadDown>();

  AddImage(screen, "HomeBg", {0, 0}, {720, 1280}, "art/bg_home.svg", kWhite, true)->gameObject()->AddComponent<engine::WindowFill>();
  AddImage(screen, "HomeLogo", {0, 260}, {560, 360}, "art/logo.svg");
  AddLabel(screen, "HomeTitle", {0, 148}, {480, 64}, {"GAME_TITLE", "Tile Match"}, {.size = 46, .color = kWhite});

  AddPillButton(screen, "PlayButton", {0, -60}, {360, 135}, "green", {"PLAY", "Play"}, [home] { home->OnPlayClick(); });
  // Fits the free strip between the play button, whose lower edge is at -127.5, and the icon row,
  // whose upper edge is at -276: the 104 high ring spans -138 to -242.
  home->Loading = AddWaitIndicator(screen, "HomeLoading", {0, -190}, 104);

  // Four buttons 170 apart, centred on x = 0: -255, -85, 85 and 255. At 108 wide they leave 62
  // between neighbours.
  constexpr float kRow = -330, kSize = 108;
  AddRoundButton(screen, "SettingButtonHome", {-255, kRow}, kSize, "blue", "art/icon_settings.svg",
                 [home] { home->OnSettingClick(); }, {"SETTINGS", "Settings"});
  AddRoundButton(screen, "RateButton", {-85, kRow}, kSize, "orange", "art/icon_rate.svg", [home] { home->OnRateClick(); },
                 {"RATE", "Rate"});
  AddRoundButton(screen, "MoreGamesButton", {85, kRow}, kSize, "green", "art/icon_more_games.svg",
                 [home] { home->OnMoreGameClick(); }, {"MORE_GAMES", "More games"});
  AddRoundButton(screen, "ShareButton", {255, kRow}, kSize, "blue", "art/icon_share.svg", [home] { home->OnShareClick(); },
                 {"SHARE", "Share"});
  // The toggles' holder spreads them as the screen does its other rows.
  AddSoundToggles(screen, {-170, -500}, {0, -500}, 96)->gameObject()->AddComponent<engine::SpreadDown>();
  // Completes the row of the two sound toggles at -170 and 0. Those sit in their own holder, so
  // this button keeps the same y and step only because the numbers agree.
  AddRoundButton(screen, "SocialButton", {170, -500}, 96, "orange", "art/icon_like.svg", [home] { home->OnFacebookClick(); });
  AddRoundButton(screen, "QuitButton", {285, 565}, 92, "orange", "art/icon_quit.svg", [home] { home->OnQuitGameClick(); });

  auto quit = engine::widgets::AddDialog(screen, "QuitGame", "art/panel_small.svg", {600, 412}, {"QUIT_TITLE", "Quit"});
  auto* q = quit.root->AddComponent<game::flow::screens::QuitGameController>();
  q->a = quit.root;
  AddLabel(quit.panel, "QuitText", {0, 40}, {460, 90}, {"QUIT_TEXT", "Leave the game? Your progress is saved."}, Ink(32));
  // Three pills a finger's gap apart across the paper.
  constexpr float kPillStep = 170 + engine::widgets::kFingerGap;
  // The step is the pill's width plus the gap, so the space between two pills is exactly
  // kFingerGap. A new pill width has to go into kPillStep as well.
  AddPillButton(quit.panel, "QuitNo", {-kPillStep, -80}, {170, 72}, "green", {"NO", "No"}, [q] { q->OnNoClick(); });
  AddPillButton(quit.panel, "QuitYes", {0, -80}, {170, 72}, "orange", {"YES", "Yes"}, [q] { q->OnYesClick(); });
  AddPillButton(quit.panel, "QuitMoreGames", {kPillStep, -80}, {170, 72}, "blue", {"MORE_GAMES", "More games"},
                [q] { q->OnMoreGameClick(); });
  // The layout lists are filled by name, after all the objects exist. An object that is renamed or
  // added above needs its name changed or added here too, or it will not be arranged with the
  // others in a wide window.
  for (const char* name : {"HomeLogo", "HomeTitle"}) wide->left.push_back(screen->Find(name));
  wide->corners.push_back(screen->Find("QuitButton"));
  for (const char* name : {"PlayButton", "HomeLoading", "SettingButtonHome", "RateButton", "MoreGamesButton", "ShareButton",
                           "SoundToggles", "SocialButton"})
    wide->right.push_back(screen->Find(name));
  home->QuitGame = quit.root;
  // The back key answers "No": it closes the question and never leaves the game by itself.
  engine::MarkLayer(quit.root, std::string(names::nav::QuitGame), [q] { q->OnNoClick(); });
  return home;
}

// ---- Level select -----------------------------------------------------------------------------

namespace {

// One level button: digits centred at the art's number place, three stars under them, and the
// lock cover over everything.
GameObject* BuildLevelTemplate(GameObject* parent) {
  engine::Button* b = AddButton(parent, "TemplateLevel", {0, 0}, {150, 160}, "art/level_button.svg");
  GameObject* o = b->gameObject();
  // Rows 170 apart: the touch area leaves out the picture's top and bottom edges, so two rows'
  // targets keep a finger's gap, on a phone on its side too.
  o->GetComponent<engine::Image>()->drawSize = o->size;
  // Shrinks only the touch area. The line above has already stored the full 150 x 160 as the drawn
  // size, so the order of the two matters. With rows 170 apart, 144 leaves 26 between targets
  // where 160 would leave 10.
  o->size.y = 144;
  auto* t = o->AddComponent<game::flow::screens::TemplateLevelController>();
  t->LevelNumber = Digits();
  // Scales places measured on the art to the drawn button: 150 / 160 = 0.9375, so a digit 36 wide
  // in the art becomes 33.75. Everything laid on the button uses it, and DigitWidth must match the
  // spacing of the digit images below.
  const float k = 150.0f / 160.0f;  // the art is 160 x 170
  t->DigitWidth = 36 * k;
  for (int i = 0; i < 3; ++i)
    t->LevelName.push_back(AddImage(o, "Digit" + std::to_string(i), {(static_cast<float>(i) - 1) * 36 * k, 21 * k},
                                    {36 * k, 50 * k}, ""));
  for (int i = 0; i < 3; ++i)
    t->StarNum.push_back(
        AddImage(o, "Star" + std::to_string(i + 1), {(static_cast<float>(i) - 1) * 40 * k, -47 * k}, {40 * k, 40 * k},
                 "art/star.svg"));
  // Added after digits and stars because it has to hide them; anything added later would show
  // through on locked levels.
  t->BgLevel = AddImage(o, "Lock", {0, 0}, {150, 160}, "art/level_locked.svg");
  // Serves only as a pattern for the pooled buttons, so it stays switched off and is never seen
  // itself.
  o->SetActive(false);
  return o;
}

}  // namespace

// Sets up the frame that LevelController fills: three page nodes inside a scrolled content node, a
// hidden button template, a hidden dot template and the grid measures. No level button is made
// here.
game::flow::screens::LevelController* BuildLevelScreen(GameObject* parent, bool banner) {
  using game::flow::screens::LevelController;
  GameObject* screen = engine::widgets::AddScreen(parent, "Level")->gameObject();
  // A wide window that shows the canvas small puts the bars beside the levels; a tall phone's
  // height goes between the bars, and below each page between its rows.
  auto* wide = screen->AddComponent<engine::SideBySide>();
  // The outer columns stand 210 from the centre and a button is 150 wide, so the grid reaches 285
  // to each side. Revisit this value when GridStep.x or the button width changes.
  wide->middle = 300;  // the grid's buttons, and a little
  screen->AddComponent<engine::SpreadDown>();
  AddImage(screen, "LevelBg", {0, 0}, {720, 1280}, "art/bg_level.svg", kWhite, true)->gameObject()->AddComponent<engine::WindowFill>();

  // The dragged area: the whole middle of the screen. It takes the drags that start on a button.
  GameObject* view = AddImage(screen, "LevelScroll", {0, 0}, {720, 960}, "", {1, 1, 1, 0}, true)->gameObject();
  // The view's image has no picture and zero alpha; it is there just to receive input over the 720
  // x 960 area.
  auto* scroll = view->AddComponent<engine::ScrollView>();
  scroll->arrowKeysTurnPages = true;
  // The content starts at kRest, the position at which the middle page is in view.
  GameObject* content = AddNode(view, "ScrollView", LevelController::kRest, {});
  scroll->content = content;

  auto* level = screen->AddComponent<LevelController>();
  level->ScrollRect = scroll;
  level->ScrollView = content;
  for (int i = 0; i < 3; ++i) {
    // Pages stand at -kPageWidth, 0 and +kPageWidth, so with the content at rest one page is in
    // view and one waits on each side.
    GameObject* page = AddNode(content, "Page" + std::to_string(i), {LevelController::kPageWidth * static_cast<float>(i - 1), 0},
                               {720, 900});
    page->AddComponent<engine::SpreadDown>();
    level->Pages.push_back(page);
    // Pushed in the same pass as Pages, so equal indices in the two lists mean the same page.
    level->CanvasPage.push_back(page->AddComponent<engine::PanelGroup>());
  }
  level->TemplateLevel = BuildLevelTemplate(screen);
  // Three columns and five rows; the top row at y 350 of the screen.
  level->GridColumns = 3;
  // Buttons lie inside a page, and the content above it is already shifted by kRest. Taking
  // kRest.y off here cancels that shift, so the first row lands at 350 on the screen whatever
  // kRest is.
  level->GridFirst = {-210, 350 - LevelController::kRest.y};
  // Columns fall at -210, 0 and 210, rows at 350, 180, 10, -160 and -330; the step is negative
  // because y grows upwards. Fifteen buttons on each of three pages make the 45 in the pool.
  level->GridStep = {210, -170};
  // Nine dots a finger's width apart: the nearby pages, with the page number under them.
  level->IndicatorStep = 38;
  // Nine dots at a step of 38 put the outermost ones 152 from the middle. Each dot is 30 wide,
  // which leaves 8 between them.
  level->VisibleIndicators = 9;

  AddButton(screen, "LevelBack", {-285, 565}, {92, 92}, "art/btn_round_orange.svg", [level] { level->OnBackClick(); });
  AddImage(screen->Find("LevelBack"), "Icon", {0, 3}, {48, 48}, "art/icon_back.svg");
  AddLabel(screen, "LevelTitle", {0, 565}, {400, 70}, {"LEVELS", "Levels"}, {.size = 52, .color = kWhite});
  AddImage(screen, "StarIcon", {-110, 470}, {56, 56}, "art/star.svg");
  level->StarText = AddText(screen, "StarText", {40, 470}, {220, 56}, "0 / 2997",
                            {.size = 38, .color = kWhite, .align = engine::TextAlign::Left});

  // An empty node that marks where the row of dots goes; the dot template below is switched off
  // and serves only as a pattern.
  level->PosScroll = AddNode(screen, "PosScroll", {0, -455}, {});
  level->TemplatePos = AddImage(screen, "TemplatePos", {0, 0}, {30, 30}, "art/page_dot.svg")->gameObject();
  level->TemplatePos->SetActive(false);
  level->CurrentPos = engine::MakeSprite("art/page_dot_current.svg");
  level->NormalPos = engine::MakeSprite("art/page_dot.svg");
  level->PageText = AddText(screen, "PageText", {0, -495}, {200, 40}, "1 / 67", {.size = 28, .color = kShadowInk});

  // Found by name, as on the home screen, so these names must match the ones given above. The
  // scroll view goes in the centre between the two side lists.
  for (const char* name : {"LevelTitle", "StarIcon", "StarText"}) wide->left.push_back(screen->Find(name));
  wide->corners.push_back(screen->Find("LevelBack"));
  for (const char* name : {"PosScroll", "PageText"}) wide->right.push_back(screen->Find(name));
  wide->centre.push_back(view);

  // Without a banner, no node is made and level->Banner is not set here, so code using it must
  // allow for that. The strip covers y -640 to -540, below the page number, which ends at -515. It
  // starts hidden.
  if (banner) {
    GameObject* b = AddNode(screen, "LevelBanner", {0, -590}, {720, 100});
    b->AddComponent<AdMobWrapper::AdMobBanner>()->adPosition = AdMobWrapper::sdk::AdPosition::Bottom;
    b->SetActive(false);
    level->Banner = b;
  }
  return level;
}

// ---- Settings ----------------------------------------------------------------------------------

engine::GameObject* BuildSettingsDialog(GameObject* parent) {
  using settings::SettingSoundController;
  auto d = engine::widgets::AddDialog(parent, "Setting", "art/panel.svg", {600, 750}, {"SETTINGS", "Settings"});
  auto* s = d.root->AddComponent<SettingSoundController>();
  GameObject* body = d.panel;
  // Taken before the sliders are built, because their ends are needed in world x while the track
  // is placed relative to the panel.
  const Vec2 panelAt = body->localPosition;

  // The sliders: label on the left, track on the right; the knob's world x maps to the volume.
  constexpr float kTrackX = 70, kTrackW = 340;
  // With the panel at x = 0, the track centre 70 and width 340 give -100 for the silent end and
  // 240 for the loud end. Only the panel's own offset is added, so this holds while the dialog
  // root is neither shifted nor scaled.
  s->startValue = panelAt.x + kTrackX - kTrackW / 2;
  s->endValue = panelAt.x + kTrackX + kTrackW / 2;
  // Builds one row and returns the two parts the controller moves, fill and knob. Both sliders
  // share kTrackX and kTrackW, which is why a single startValue and endValue serve both. The knob
  // is added last, to lie over the fill, and starts at the loud end.
  auto slider = [&](const char* name, const Caption& caption, float y, const char* knobName) {
    AddLabel(body, std::string(name) + "Label", {-190, y}, {130, 50}, caption, {.size = 32, .color = kInk, .align = engine::TextAlign::Left});
    AddImage(body, std::string(name) + "Track", {kTrackX, y}, {kTrackW, 31}, "art/slider_track.svg");
    engine::Image* fill = AddImage(body, std::string(name) + "Fill", {kTrackX, y}, {kTrackW, 31}, "art/slider_fill.svg");
    GameObject* knob = AddImage(body, knobName, {kTrackX + kTrackW / 2, y}, {60, 60}, "art/slider_knob.svg", kWhite, true)->gameObject();
    engine::widgets::GrowTouchArea(knob);
    return std::pair{fill, knob};
  };
  // The knobs' targets a finger's gap apart.
  auto [musicFill, musicKnob] = slider("Music", {"MUSIC", "Music"}, 215, "MusicControl");
  auto [soundFill, soundKnob] = slider("Sound", {"EFFECTS", "Effects"}, 105, "SoundControl");
  // Where the paper grows in a small window, the knobs' ends grow with the track.
  body->GetComponent<engine::LeastSize>()->onScaled = [s, track = body->Find("MusicTrack")] {
    // The rectangle's x is its centre, hence half the width to each side: 70 and 340 give -100 and
    // 240 again, the same ends as computed above. The music track stands for both, as the two
    // tracks have equal x and width.
    const engine::Rect r = track->WorldRect();
    s->startValue = r.x - r.w / 2;
    s->endValue = r.x + r.w / 2;
  };
  s->SliderMusic = musicFill;
  s->SliderSound = soundFill;
  s->MusicKnob = musicKnob;
  s->SoundKnob = soundKnob;

  // Background: a small picture of the play screen, stepped with the arrows.
  AddLabel(body, "BgLabel", {-140, 40}, {240, 44}, {"BACKGROUND", "Background"}, Ink(30));
  // The index in the list is the number in the file name, so the order must stay that of the
  // backgrounds. The preview starts with number 0.
  for (int i = 0; i < 3; ++i) s->BgPlayGames.push_back(engine::MakeSprite("art/bg_play_" + std::to_string(i) + ".svg"));
  s->BgPlay = AddImage(body, "BgPreview", {-140, -68}, {96, 170}, "art/bg_play_0.svg");
  // The flag is the direction: true steps left, false steps right. The tip page's arrows follow
  // the same rule.
  AddButton(body, "BgLeft", {-240, -68}, {64, 64}, "art/btn_round_blue.svg", [s] { s->OnSwitchBg(true); });
  AddImage(body->Find("BgLeft"), "Icon", {0, 2}, {34, 34}, "art/icon_arrow_left.svg");
  AddButton(body, "BgRight", {-40, -68}, {64, 64}, "art/btn_round_blue.svg", [s] { s->OnSwitchBg(false); });
  AddImage(body->Find("BgRight"), "Icon", {0, 2}, {34, 34}, "art/icon_arrow_right.svg");

  // Tile set: a card of the chosen set; a tap switches sets.
  AddLabel(body, "TileLabel", {150, 40}, {220, 44}, {"TILES", "Tiles"}, Ink(30));
  engine::Button* tiles = AddButton(body, "TileSetButton", {150, -68}, {110, 144}, "art/card_face.svg", [s] { s->OnTileSetClick(); });
  // The parent may not be in a scene yet, or the scene may have no engine. Then null services are
  // passed on and LoadTileSet falls back to its built-in faces, so the dialog can be built without
  // a running game.
  const engine::Engine* run = parent->scene() ? parent->scene()->engine() : nullptr;
  const std::vector<engine::SpriteRef> set0 = LoadTileSet(0, run ? &run->services : nullptr);
  const std::vector<engine::SpriteRef> set1 = LoadTileSet(1, run ? &run->services : nullptr);
  // The first face stands for the whole set on the preview card; an empty set gives a null sprite
  // instead of reading past the end. Note the shift in numbering: TileSet1 is set 0 and TileSet2
  // is set 1.
  s->TileSet1 = set0.empty() ? nullptr : set0.front();
  s->TileSet2 = set1.empty() ? nullptr : set1.front();
  s->TileSet = AddImage(tiles->gameObject(), "TilePreview", {-5, 6}, {76, 76}, "");
  s->TileSet->sprite = s->TileSet1;

  // Automatic highlighting of free cards.
  AddLabel(body, "HighlightLabel", {-80, -202}, {360, 50}, {"AUTO_HIGHLIGHT", "Highlight free cards"}, Ink(30));
  engine::Button* sw = AddButton(body, "HighlightSwitch", {190, -202}, {120, 64}, "art/switch_on.svg", [s] { s->OnDefaultHightClick(); });
  // The switch has no separate knob: the button's own image is swapped between the On and Off
  // sprites.
  s->DefaultHight = sw->gameObject()->GetComponent<engine::Image>();
  s->On = engine::MakeSprite("art/switch_on.svg");
  s->Off = engine::MakeSprite("art/switch_off.svg");

  AddPillButton(body, "SettingsClose", {-120, -308}, {220, 80}, "green", {"CLOSE", "Close"}, [s] { s->OnCloseClick(); });
  // Closed by the back key as by its button: over the table that resumes the game.
  engine::MarkLayer(d.root, std::string(names::nav::Settings), [s] { s->OnCloseClick(); });
  // The About dialog lies over the settings dialog (drawn after it) and closes with it.
  GameObject* about = BuildAboutDialog(d.root);
  // The dialog is built just above because this callback captures its pointer. It hangs under the
  // settings root, not the panel, so it is laid out on its own and not inside the paper.
  AddPillButton(body, "AboutButton", {120, -308}, {220, 80}, "blue", {"ABOUT", "About"}, [about] { about->SetActive(true); });
  return d.root;
}

// ---- About -------------------------------------------------------------------------------------

engine::GameObject* BuildAboutDialog(GameObject* parent) {
  auto d = engine::widgets::AddDialog(parent, "About", "art/panel.svg", {600, 750}, {"ABOUT", "About"});
  GameObject* body = d.panel;
  GameObject* root = d.root;
  // Shared by the close button and the back key, so the two cannot drift apart. It only switches
  // the dialog off; the settings dialog beneath stays as it was.
  const auto close = [root] { root->SetActive(false); };
  AddLabel(body, "AboutName", {0, 230}, {520, 60}, {"GAME_TITLE", "Tile Match"}, Ink(44, true));
  AddLabel(body, "AboutVersionLabel", {-87, 175}, {240, 40}, {"ABOUT_VERSION", "Version"},
           {.size = 28, .color = engine::widgets::kInk, .bold = false, .align = engine::TextAlign::Right});
  // Plain text, not a label with a key, since a version is not translated. The caption is
  // right-aligned and ends at x 33, the number is left-aligned and starts at 57, so the gap of 24
  // stays the same for any caption length.
  engine::widgets::AddText(body, "AboutVersion", {117, 175}, {120, 40}, TM_VERSION,
                           {.size = 28, .color = engine::widgets::kInk, .bold = false, .align = engine::TextAlign::Left});
  // One credit line, centred on `y` and `h` high. At a height of 70 the four lines leave 15, 20
  // and 25 between them, and the last ends at -200, above the close button's top edge at -248.
  const auto line = [&](const char* name, float y, float h, const char* key, const char* english) {
    AddLabel(body, name, {0, y}, {520, h}, {key, english}, {.size = 26, .color = engine::widgets::kInk, .bold = false});
  };
  line("AboutLicence", 105, 70, "ABOUT_LICENCE", "Free software under the MIT licence");
  line("AboutMade", 20, 70, "ABOUT_MADE", "Code, art and sounds: the Tile Match developers");
  line("AboutFonts", -70, 70, "ABOUT_FONTS", "Fonts: Noto Sans and DejaVu Sans (SIL Open Font License, Bitstream Vera licence)");
  line("AboutPictures", -165, 70, "ABOUT_PICTURES", "Card pictures: Noto Color Emoji (Apache License 2.0)");
  AddPillButton(body, "AboutClose", {0, -288}, {220, 80}, "green", {"CLOSE", "Close"}, close);
  engine::MarkLayer(root, std::string(names::nav::About), close);
  return root;
}

// ---- Dialogs of the play screen ------------------------------------------------------------

namespace {

// Two independent pairs of arrows work here: the upper pair steps through the pictures, the lower
// through the texts. Neither moves the other.
void BuildTipPage(GameObject* screen, game::board::view::PlayGameController* play) {
  auto d = engine::widgets::AddDialog(screen, "Tip", "art/panel.svg", {620, 750}, {"TIP_TITLE", "How to play"});
  auto* tip = d.root->AddComponent<game::flow::screens::TipController>();
  GameObject* body = d.panel;
  GameObject* frame = AddNode(body, "TipPictures", {0, 150}, {440, 220});
  for (const char* art : {"art/tip_free.svg", "art/tip_layers.svg", "art/tip_stars.svg"}) {
    GameObject* p = AddImage(frame, "TipPicture", {0, 0}, {440, 220}, art)->gameObject();
    // Tests the list before the push below, so it is true only for the first picture: that one
    // shows and the other two start hidden. Swapping the two lines would hide all three.
    p->SetActive(tip->pict.empty());
    tip->pict.push_back(p);
  }
  auto arrow = [&](const char* name, Vec2 at, const char* icon, std::function<void()> fn) {
    engine::Button* b = AddButton(body, name, at, {64, 64}, "art/btn_round_blue.svg", std::move(fn));
    AddImage(b->gameObject(), "Icon", {0, 2}, {34, 34}, icon);
    return b;
  };
  tip->PictLeft = arrow("PictPrev", {-262, 150}, "art/icon_arrow_left.svg", [tip] { tip->OnKlickLeft(); });
  tip->PictRight = arrow("PictNext", {262, 150}, "art/icon_arrow_right.svg", [tip] { tip->OnKlickRight(); });
  // Starts empty; the controller has to write a tip into it before the page has anything to read.
  tip->TipData = AddText(body, "TipText", {0, -45}, {440, 170}, "", Ink(28));
  tip->Left = arrow("TipPrev", {-262, -45}, "art/icon_arrow_left.svg", [tip] { tip->OnChangeTipClick(true); });
  tip->Right = arrow("TipNext", {262, -45}, "art/icon_arrow_right.svg", [tip] { tip->OnChangeTipClick(false); });
  tip->Checker = AddCheckBox(body, "TipCheck", {-200, -185}, [tip] { tip->OnClickTipChecker(); });
  AddLabel(body, "TipCheckLabel", {40, -185}, {380, 50}, {"TIP_DONT_SHOW", "Don't show at level start"},
           {.size = 28, .color = kInk, .bold = false, .align = engine::TextAlign::Left});
  AddPillButton(body, "TipClose", {0, -282}, {220, 80}, "green", {"OK", "OK"}, [tip] { tip->OnHideTip(); });
  play->Tip = d.root;
  // The back key takes the same path as the OK button, so both ways of closing run the
  // controller's own handling.
  engine::MarkLayer(d.root, std::string(names::nav::Tip), [tip] { tip->OnHideTip(); });
}

// Three pills 112 high stand 130 apart, at 194, 64 and -66, which leaves 18 between them. Changing
// one height or place means moving the others.
void BuildPauseDialog(GameObject* screen, game::board::view::PlayGameController* play) {
  auto d = engine::widgets::AddDialog(screen, "Pause", "art/panel.svg", {600, 750}, {"PAUSED", "Paused"});
  auto* pause = d.root->AddComponent<game::flow::screens::PauseGameController>();
  GameObject* body = d.panel;
  // Pills, box and toggles a finger's gap apart.
  AddPillButton(body, "Resume", {0, 194}, {300, 112}, "green", {"RESUME", "Resume"}, [pause] { pause->OnResumeClick(); });
  AddPillButton(body, "PauseRetry", {0, 64}, {300, 112}, "orange", {"RETRY", "Retry"}, [pause] { pause->OnRetryClick(); });
  AddPillButton(body, "PauseBack", {0, -66}, {300, 112}, "blue", {"LEVEL_SELECT", "Levels"}, [pause] { pause->OnBackClick(); });
  // By its label a tick here means that tips are shown, while a tick in the tip page's box means
  // that they are not. Keep the opposite senses in mind when touching either handler.
  pause->Checker = AddCheckBox(body, "PauseTip", {-170, -190}, [pause] { pause->OnClickTipChecker(); });
  // Checker is the tick, so its parent is the box made by AddCheckBox, and the box's own image is
  // taken from there.
  pause->CheckBox = pause->Checker->gameObject()->parent()->GetComponent<engine::Image>();
  AddLabel(body, "PauseTipLabel", {50, -190}, {360, 50}, {"TIP_AT_START", "Tips at level start"},
           {.size = 28, .color = kInk, .bold = false, .align = engine::TextAlign::Left});
  pause->Number = Digits();
  // A second pair of toggles with its own controller, separate from the one on the home screen.
  AddSoundToggles(body, {-70, -300}, {70, -300}, 88);
  play->Pause = d.root;
  // Back resumes the game, as the Resume pill does; it does not leave the level.
  engine::MarkLayer(d.root, std::string(names::nav::Pause), [pause] { pause->OnResumeClick(); });
}

void BuildWinDialog(GameObject* screen, game::board::view::PlayGameController* play) {
  auto d = engine::widgets::AddDialog(screen, "Win", "art/panel.svg", {600, 750}, {"WELL_DONE", "Well done!"});
  GameObject* body = d.panel;
  auto* win = d.root->AddComponent<game::flow::screens::WinGameController>();

  GameObject* stars = AddNode(body, "Stars", {0, 150}, {520, 190});
  // Each place is used twice, for an empty slot and for the star laid over it, so the two always
  // line up. The middle star is higher and larger, 150 against 124.
  constexpr std::array<Vec2, 3> kStarAt = {Vec2{-150, -10}, Vec2{0, 20}, Vec2{150, -10}};
  std::array<GameObject*, 3> starObjs{};
  for (std::size_t k = 0; k < 3; ++k) {
    const float size = k == 1 ? 150.0f : 124.0f;
    AddImage(stars, "Slot" + std::to_string(k + 1), kStarAt[k], {size, size}, "art/star_slot.svg");
    engine::Image* star = AddImage(stars, "Star" + std::to_string(k + 1), kStarAt[k], {size, size}, "art/star.svg");
    // Filled from left to right, so index 0 is the left star; the animation and the sounds below
    // count in the same order.
    win->ListStar.push_back(star);
    starObjs[k] = star->gameObject();
  }
  // The stars pop in one after another; each earned one sounds.
  auto* sound = stars->AddComponent<game::flow::screens::AddStarSound>();
  sound->Controller = win;
  auto* anim = stars->AddComponent<engine::Animation>();
  // Must outlast the last star, which starts at 0.85 s and is full size at 1.15 s. A slower or
  // longer sequence needs a larger value, or the last star stops short.
  anim->duration = 1.3f;
  // The array is captured by value because the local one is gone when the animation runs. All
  // three stars are scaled here; this code does not decide how many were earned.
  anim->onSample = [starObjs](float t) {
    for (std::size_t k = 0; k < starObjs.size(); ++k) {
      // Star k starts at 0.25 + 0.3k seconds and takes 0.3. For k = 1 at t = 0.7 this gives (0.7 -
      // 0.25 - 0.3) / 0.3 = 0.5. The clamp holds a star at the start until its turn and at full
      // size after it.
      const float local = std::clamp((t - 0.25f - 0.3f * static_cast<float>(k)) / 0.3f, 0.0f, 1.0f);
      const float s = engine::ApplyEase(engine::Ease::OutBack, local);
      starObjs[k]->localScale = {s, s};
    }
  };
  // Events at 0.4, 0.7 and 1.0 s, each halfway through its star's growth. They fire three times
  // whatever the result, so AddSound has to tell which stars count, through its Controller. Change
  // these times along with those in onSample.
  for (int k = 0; k < 3; ++k) anim->events.push_back({0.4f + 0.3f * static_cast<float>(k), [sound] { sound->AddSound(); }});

  AddLabel(body, "ScoreCaption", {-120, -10}, {200, 44}, {"SCORE", "Score"}, Ink(30));
  win->ScoreText = AddText(body, "ScoreText", {-120, -60}, {220, 60}, "0", Ink(46, true));
  AddLabel(body, "TimeCaption", {120, -10}, {200, 44}, {"TIME", "Time"}, Ink(30));
  win->Time = AddText(body, "Time", {120, -60}, {220, 60}, "00 : 00", Ink(46, true));

  AddRoundButton(body, "WinBack", {-190, -230}, 104, "blue", "art/icon_back.svg", [win] { win->OnBackClick(); });
  AddRoundButton(body, "Retry", {0, -230}, 104, "orange", "art/icon_retry.svg", [win] { win->OnRetryClick(); });
  AddRoundButton(body, "Next", {190, -230}, 104, "green", "art/icon_next.svg", [win] { win->OnNextLevel(); });
  win->loading = AddWaitIndicator(body, "WinLoading", {0, -320}, 60);
  play->Win = d.root;
  // Back on the win dialog does the same as its back button, so the dialog cannot be dismissed to
  // leave a finished table behind it.
  engine::MarkLayer(d.root, std::string(names::nav::Win), [win] { win->OnBackClick(); });
}

void BuildRateDialog(GameObject* screen, game::board::view::PlayGameController* play) {
  auto d = engine::widgets::AddDialog(screen, "Rate", "art/panel_small.svg", {600, 412}, {"RATE_TITLE", "Rate us"});
  auto* rate = d.root->AddComponent<game::flow::screens::RateGameController>();
  AddLabel(d.panel, "RateText", {0, 40}, {460, 90}, {"RATE_TEXT", "Enjoying the game? A rating in the store helps a lot."},
           Ink(30));
  constexpr float kPillStep = 170 + engine::widgets::kFingerGap;
  AddPillButton(d.panel, "RateNow", {-kPillStep, -80}, {170, 72}, "green", {"RATE_NOW", "Rate now"}, [rate] { rate->OnRateNow(); });
  AddPillButton(d.panel, "RateLater", {0, -80}, {170, 72}, "blue", {"RATE_LATER", "Later"}, [rate] { rate->OnRemindMeLater(); });
  AddPillButton(d.panel, "RateNever", {kPillStep, -80}, {170, 72}, "orange", {"RATE_NEVER", "Never"}, [rate] { rate->DontAskAgain(); });
  play->Rate = d.root;
  // Back counts as "Later", the mildest answer: it neither opens the store nor turns the question
  // off for good.
  engine::MarkLayer(d.root, std::string(names::nav::Rate), [rate] { rate->OnRemindMeLater(); });
}

}  // namespace

// Each call stores its dialog's root in a field of `play`, so `play` must not be null. The dialogs
// become children of the play screen in this order, which is also their drawing order.
void BuildPlayDialogs(GameObject* playScreen, game::board::view::PlayGameController* play) {
  BuildTipPage(playScreen, play);
  BuildPauseDialog(playScreen, play);
  BuildWinDialog(playScreen, play);
  BuildRateDialog(playScreen, play);  // over the win dialog, which may open it
}

}  // namespace scenes
