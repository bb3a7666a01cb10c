#include "scenes/play_screen.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>

#include "audio/sound_manager.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/timeline.hpp"
#include "engine/widgets.hpp"
#include "game/board/view/card_template_controller.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/board/view/top_object_controller.hpp"
#include "scenes/play_keys.hpp"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using game::board::view::PlayGameController;

// Table geometry: a card is two cells wide and two high (64 x 84 units, drawn 1.28 times that),
// and each higher layer sits a step up and to the left, larger than a card's edge, so every card
// of a stack shows its own edge and the player can count them. The grid with four layers' steps
// (512 + 24 by 672 + 30 units) stays inside the screen between the bands.
constexpr float kCellW = 32, kCellH = 42;
constexpr Vec2 kCardSize{64, 84};
constexpr float kTableScale = 1.28f;
constexpr Vec2 kTableCentre{0, -12};
constexpr Vec2 kLayerStep{-8, 10};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBand{0.12f, 0.07f, 0.04f, 0.38f};

GameObject* Obj(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* o = parent->AddChild(name);
  o->localPosition = pos;
  o->size = size;
  return o;
}

engine::Image* Img(GameObject* o, const std::string& path, Color color = kWhite, bool catches = false) {
  auto* img = o->AddComponent<engine::Image>();
  if (!path.empty()) img->sprite = engine::MakeSprite(path);
  img->color = color;
  img->raycastTarget = catches;
  return img;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                    float fontSize, Color color = kWhite, bool bold = true) {
  GameObject* o = Obj(parent, name, pos, size);
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return t;
}

struct RoundButton {
  GameObject* obj;
  engine::Button* button;
  engine::Image* icon;
};

// A fixed text keeps its key (the English words in capitals), so it reads in the player's language.
engine::Text* Keyed(engine::Text* t, const std::string& english) {
  std::string key = english;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t->gameObject()->AddComponent<engine::widgets::TextKey>()->key = key;
  return t;
}

// The play screen's arrangement for the window's shape. A window of the canvas's shape: as
// built, the table between the top band and the aids. A taller one: the bands at the window's top
// and bottom, the table grown into the height between them as far as the width lets it.
// Landscape: the table as large as the height allows in the middle, the top band a column on the
// left, the aids a column on the right; where the window comes out small the columns grow until
// their texts and buttons are legible, and a column too short for its objects stacked as built
// gets them closer together (the aids two by two). The same objects move; nothing is built twice.
class PlayLayout : public engine::ComponentT<PlayLayout> {
 public:
  GameObject* frame = nullptr;   ///< TableFrame: placed and scaled here
  GameObject* table = nullptr;   ///< TableCard: its layers hold the cards
  GameObject* top = nullptr;     ///< TopBand
  GameObject* bottom = nullptr;  ///< BottomBand

  /// The play screen draws beside the canvas too: a landscape window's columns lie there.
  bool ReachesWindow() const override { return true; }
  void Update(float) override { Arrange(); }

  void Arrange() {
    const engine::Scene* scene = gameObject()->scene();
    if (!scene || !frame || !table || !top || !bottom) return;
    if (!saved_) Save();
    const Vec2 shown = scene->ShownSize();
    const Extent cards = Cards();
    if (shown == shown_ && scene->pointsPerUnit == pointsPerUnit_ && cards.count == laid_.count) return;
    shown_ = shown;
    pointsPerUnit_ = scene->pointsPerUnit;
    laid_ = cards;
    const Rect box = cards.count > 0 ? cards.box : Rect{0, 0, kGridW, kGridH};
    Restore();
    // The columns' scale: as large as their texts and buttons ask, and never so large that the
    // closest arrangement leaves the window's height.
    const float k = std::clamp(std::max(engine::LegibleScale(*top, *scene, kLeastText, kLeastTarget),
                                        engine::LegibleScale(*bottom, *scene, kLeastText, kLeastTarget)),
                               1.0f, shown.y / kCloseColumnH);
    // Each column as built where the window is tall enough for it, its objects closer otherwise.
    const Columns c{k, shown.y / k < kTopBuiltH, shown.y / k < kAidsBuiltH};
    // The table between the columns, a gap from each; the cards of this table fill the window's
    // whole height (their art carries its own shadow, so an edge row needs no margin).
    const float roomW = shown.x - c.TopW() - c.AidsW() - 2 * kGap, roomH = shown.y;
    const float wide = std::min({roomW / box.w, roomH / box.h, kMaxTableScale});
    if (wide > kTableScale) {
      Beside(shown, box, wide, c);
    } else if (shown.y > scene->referenceResolution.y + 0.5f) {
      Tall(shown.y - scene->referenceResolution.y, shown.x, box);
    }
  }

 private:
  struct Extent {
    std::size_t count = 0;
    Rect box;  ///< in the frame's units, centre and size
  };
  // The cards of the table as laid (matched ones included, so the table keeps its size while it
  // empties); the grid's full extent before any are.
  Extent Cards() const {
    Extent e;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const auto& layer : table->children()) {
      if (layer->name.rfind("Layer", 0) != 0) continue;
      for (const auto& card : layer->children()) {
        if (card->destroyed()) continue;
        const Vec2 c{layer->localPosition.x + card->localPosition.x, layer->localPosition.y + card->localPosition.y};
        const float l = c.x - kCardSize.x / 2, r = c.x + kCardSize.x / 2, b = c.y - kCardSize.y / 2, t = c.y + kCardSize.y / 2;
        if (e.count++ == 0) {
          x0 = l, x1 = r, y0 = b, y1 = t;
        } else {
          x0 = std::min(x0, l), x1 = std::max(x1, r), y0 = std::min(y0, b), y1 = std::max(y1, t);
        }
      }
    }
    if (e.count > 0) e.box = {(x0 + x1) / 2, (y0 + y1) / 2, std::max(x1 - x0, kCardSize.x), std::max(y1 - y0, kCardSize.y)};
    return e;
  }

  struct Columns {
    float k;  ///< their scale
    bool closeTop, closeAids;
    float TopW() const { return kColumnW * k; }
    float AidsW() const { return (closeAids ? kColumnW : kAidsColumnW) * k; }
  };
  void Beside(Vec2 shown, const Rect& box, float wide, const Columns& c) {
    frame->localScale = {wide, wide};
    // Centred in the window, or as near as the columns let it be.
    const float half = box.w * wide / 2;
    const float lo = -shown.x / 2 + c.TopW() + kGap + half, hi = shown.x / 2 - c.AidsW() - kGap - half;
    const float x = lo <= hi ? std::clamp(0.0f, lo, hi) : (lo + hi) / 2;
    frame->localPosition = {x - box.x * wide, -box.y * wide};
    for (GameObject* band : {top, bottom}) band->localScale = {c.k, c.k};
    top->size = {kColumnW, shown.y / c.k};
    bottom->size = {c.AidsW() / c.k, shown.y / c.k};
    top->localPosition = {-(shown.x - c.TopW()) / 2, 0};
    bottom->localPosition = {(shown.x - c.AidsW()) / 2, 0};
    for (const auto& [name, at, closer] : kColumnPlaces) {
      const bool onTop = top->FindDeep(name) != nullptr;
      if (GameObject* o = Column(name)) o->localPosition = (onTop ? c.closeTop : c.closeAids) ? closer : at;
    }
  }

  // The spare height goes to the bands' distance; the table grows with it about the grid's
  // centre, as far as its cards stay a little inside the window's sides.
  void Tall(float extra, float shownW, const Rect& box) {
    top->localPosition.y += extra / 2;
    bottom->localPosition.y -= extra / 2;
    const float reach = std::max(std::fabs(box.x - box.w / 2), std::fabs(box.x + box.w / 2));
    const float grow = std::max(1.0f, std::min(1 + extra / (kGridH * kTableScale), (shownW / 2 - kSideMargin) / (kTableScale * reach)));
    frame->localScale = {kTableScale * grow, kTableScale * grow};
  }

  GameObject* Column(const char* name) const {
    GameObject* o = top->FindDeep(name);
    return o ? o : bottom->FindDeep(name);
  }
  void Save() {
    saved_ = true;
    for (GameObject* o : {top, bottom}) built_.push_back({o, o->localPosition, o->size});
    for (const auto& place : kColumnPlaces)
      if (GameObject* o = Column(place.name)) built_.push_back({o, o->localPosition, o->size});
  }
  void Restore() {
    frame->localScale = {kTableScale, kTableScale};
    frame->localPosition = kTableCentre;
    for (GameObject* band : {top, bottom}) band->localScale = {1, 1};
    for (const Built& b : built_) {
      b.object->localPosition = b.position;
      b.object->size = b.size;
    }
  }

  struct Built {
    GameObject* object;
    Vec2 position, size;
  };
  // A column is as wide as its widest object, the score bar (420), and a little; the aids one
  // above the other need only their captions' width.
  static constexpr float kColumnW = 440, kAidsColumnW = 200, kGap = 24, kMaxTableScale = 2.6f, kSideMargin = 8;
  // Least sizes of the columns' texts and buttons, in points.
  static constexpr float kLeastText = 14, kLeastTarget = 44;
  // The height a column needs for its objects as built (with a margin), and closer together.
  static constexpr float kTopBuiltH = 1080, kAidsBuiltH = 1000, kCloseColumnH = 500;
  // The whole grid with the four layers' steps, in the frame's units.
  static constexpr float kGridW = 14 * kCellW + kCardSize.x + 24, kGridH = 14 * kCellH + kCardSize.y + 30;
  // Where the band's and the aids' objects stand in their columns, as built and closer together.
  struct Place {
    const char* name;
    Vec2 at, closer;
  };
  static constexpr std::array<Place, 10> kColumnPlaces = {{
      {"PauseButton", {-90, 470}, {-90, 160}},
      {"SettingButton", {90, 470}, {90, 160}},
      {"LevelCaption", {0, 300}, {0, 60}},
      {"Level", {0, 250}, {0, 18}},
      {"Clock", {0, 110}, {0, -90}},
      {"ScoreBar", {0, -10}, {0, -180}},
      {"Undo", {0, 390}, {-90, 150}},
      {"Hint", {0, 130}, {90, 150}},
      {"Shuffle", {0, -130}, {-90, -110}},
      {"HightLightButton", {0, -390}, {90, -110}},
  }};
  bool saved_ = false;
  std::vector<Built> built_;
  Vec2 shown_{};
  float pointsPerUnit_ = 0;
  Extent laid_{static_cast<std::size_t>(-1), {}};
};

RoundButton MakeRoundButton(GameObject* parent, const std::string& name, Vec2 pos, float size,
                            const std::string& colour, const std::string& icon, const std::string& caption) {
  GameObject* o = Obj(parent, name, pos, {size, size});
  Img(o, "art/btn_round_" + colour + ".svg", kWhite, true);
  auto* button = o->AddComponent<engine::Button>();
  GameObject* iconObj = Obj(o, "Icon", {0, size * 4.0f / 120.0f}, {size * 0.52f, size * 0.52f});
  engine::Image* iconImg = Img(iconObj, icon);
  if (!caption.empty()) Keyed(Label(o, "Caption", caption, {0, -size * 0.5f - 20}, {170, 34}, 24), caption);
  return {o, button, iconImg};
}

// Pictures used when the tile set files cannot be read: fruit, food and animals.
constexpr std::array<const char*, 36> kBuiltInFaces = {
    "\xF0\x9F\x8D\x8E", "\xF0\x9F\x8D\x90", "\xF0\x9F\x8D\x8A", "\xF0\x9F\x8D\x8B", "\xF0\x9F\x8D\x8C",
    "\xF0\x9F\x8D\x89", "\xF0\x9F\x8D\x87", "\xF0\x9F\x8D\x93", "\xF0\x9F\x8D\x92", "\xF0\x9F\x8D\x91",
    "\xF0\x9F\x8D\x8D", "\xF0\x9F\xA5\x9D", "\xF0\x9F\x8D\x85", "\xF0\x9F\xA5\x95", "\xF0\x9F\x8C\xBD",
    "\xF0\x9F\xA5\xA6", "\xF0\x9F\x8D\x84", "\xF0\x9F\xA5\x9C", "\xF0\x9F\x8D\x9E", "\xF0\x9F\xA7\x80",
    "\xF0\x9F\x8D\x95", "\xF0\x9F\x8D\xA9", "\xF0\x9F\x8D\xAA", "\xF0\x9F\x8E\x82", "\xF0\x9F\x90\xB6",
    "\xF0\x9F\x90\xB1", "\xF0\x9F\x90\xAD", "\xF0\x9F\x90\xB0", "\xF0\x9F\xA6\x8A", "\xF0\x9F\x90\xBB",
    "\xF0\x9F\x90\xBC", "\xF0\x9F\x90\xA8", "\xF0\x9F\x90\xAF", "\xF0\x9F\xA6\x81", "\xF0\x9F\x90\xB8",
    "\xF0\x9F\x90\xB5"};

}  // namespace

std::vector<engine::SpriteRef> ParseTileSet(const std::string& text) {
  std::vector<engine::SpriteRef> faces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t lead = 0;
    while (lead < line.size() && blank(line[lead])) ++lead;
    line.erase(0, lead);
    if (!line.empty()) faces.push_back(engine::MakeSprite("emoji:" + line));
    start = end + 1;
  }
  return faces;
}

std::string TileSetFault(const std::string& text) {
  std::set<std::string> pictures;
  int lineNo = 0;
  for (std::size_t start = 0; start <= text.size(); ++lineNo) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNo + 1);
    for (std::size_t i = 0; i < line.size();) {
      const auto b = static_cast<unsigned char>(line[i]);
      const std::size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
      bool good = len > 0 && i + len <= line.size() && (len > 1 || b >= 0x20) && b != 0x7F;
      for (std::size_t k = 1; good && k < len; ++k) good = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
      if (!good) return where + " is not UTF-8 text";
      i += len;
    }
    if (line.size() > kMaxTilePictureBytes) return where + " is longer than a picture";
    pictures.emplace(line);
  }
  if (pictures.size() < kMinTilePictures)
    return std::to_string(pictures.size()) + " different pictures, fewer than the " + std::to_string(kMinTilePictures) +
           " a tile set holds";
  return {};
}

std::vector<engine::SpriteRef> LoadTileSet(int index, const engine::Services* services) {
  const std::string path = "tiles/set" + std::to_string(index) + ".txt";
  std::optional<std::string> text;
  if (services && services->readResource) text = services->readResource(path);
  const std::string fault = !text ? std::string("it could not be read") : TileSetFault(*text);
  if (fault.empty()) return ParseTileSet(*text);
  // Both the play screen and the settings previews load the sets: one line a run says it.
  struct Said {
    std::set<std::string> lines;
  };
  if (!services)
    if (engine::Engine* run = engine::Engine::InUse()) services = &run->services;
  const std::string line = "tile set " + path + " is not used (" + fault + "); using the built-in pictures";
  if (!services || services->registry.Get<Said>().lines.insert(line).second) engine::Log(line);
  std::vector<engine::SpriteRef> faces;
  const std::size_t half = kBuiltInFaces.size() / 2;
  // Both sets draw from the same pictures, each starting at its own half.
  for (std::size_t i = 0; i < kBuiltInFaces.size(); ++i)
    faces.push_back(engine::MakeSprite(std::string("emoji:") + kBuiltInFaces[(i + index * half) % kBuiltInFaces.size()]));
  return faces;
}

void BuildSounds(GameObject* parent) {
  static constexpr std::array<const char*, 9> kEffects = {
      "flip_card", "match_card", "match_joker", "add_star", "open_popup", "no_match", "win", "lose", "click"};
  GameObject* o = parent->AddChild("SoundManager");
  auto* manager = o->AddComponent<audio::SoundManager>();
  for (const char* name : kEffects) {
    GameObject* child = o->AddChild(name);
    auto* source = child->AddComponent<engine::AudioSource>();
    source->clip = std::string("sounds/") + name + ".wav";
    manager->AllSound.push_back(source);
  }
  manager->ClickBtn = manager->AllSound.back();
  GameObject* music = o->AddChild("BgMusic");
  auto* bg = music->AddComponent<engine::AudioSource>();
  bg->clip = "sounds/music_loop.wav";
  bg->loop = true;
  bg->stream = true;
  manager->BgMusic = bg;
}

namespace {

// The card template: body (takes the tap of a free card), face picture, and the overlay that
// takes the tap of a locked card.
GameObject* BuildCardTemplate(GameObject* table, PlayGameController* play) {
  GameObject* card = Obj(table, "TemplateCard", {0, 0}, kCardSize);
  Img(card, "art/card_face.svg", kWhite, true);
  card->AddComponent<engine::Button>();
  auto* view = card->AddComponent<game::board::view::CardTemplateController>();
  view->MainController = play;
  // The picture sits on the face, which lies up and left of the body's centre (the edge and
  // shadow take the lower right).
  GameObject* face = Obj(card, "Face", {-4.5f, 5.5f}, {42, 42});
  view->CardIndex = Img(face, "");
  GameObject* block = Obj(card, "Block", {0, 0}, kCardSize);
  view->Block = Img(block, "art/card_overlay.svg", game::board::view::CardTemplateController::kClear);
  block->AddComponent<engine::Button>();
  card->SetActive(false);
  return card;
}

void BuildHud(GameObject* screen, PlayGameController* play) {
  GameObject* band = Obj(screen, "TopBand", {0, 548}, {720, 184});
  Img(band, "", kBand, true);  // keeps taps on the display off the table's background

  auto* top = band->AddComponent<game::board::view::TopObjectController>();
  play->TopController = top;

  Keyed(Label(band, "LevelCaption", "LEVEL", {0, 66}, {200, 30}, 24, {1, 0.92f, 0.7f, 1}), "LEVEL");
  play->Level = Label(band, "Level", "1", {0, 24}, {200, 60}, 52);

  GameObject* clockBox = Obj(band, "Clock", {-250, -52}, {170, 56});
  Img(clockBox, "", {0, 0, 0, 0.3f});
  top->ScoreText = Label(clockBox, "ScoreText", "00 : 00", {0, 0}, {170, 56}, 32);

  // The score bar; stars stand where the fill earns them (a quarter, a half, three quarters).
  const Vec2 barPos{90, -52};
  const float barW = 420, barH = 48;
  GameObject* frame = Obj(band, "ScoreBar", barPos, {barW, barH});
  Img(frame, "art/score_bar_frame.svg");
  GameObject* fill = Obj(frame, "Fill", {0, 0}, {barW, barH});
  top->Slider = Img(fill, "art/score_bar_fill.svg");
  top->Slider->fillAmount = 1;
  const float left = -barW / 2, inner = barW * 444.0f / 460.0f, pad = barW * 8.0f / 460.0f;
  for (int i = 0; i < 3; ++i) {
    const float x = left + pad + inner * static_cast<float>(i + 1) / 4.0f;
    GameObject* slot = Obj(frame, "StarSlot" + std::to_string(i + 1), {x, 2}, {50, 50});
    Img(slot, "art/star_slot.svg");
    GameObject* star = Obj(frame, "Star" + std::to_string(i + 1), {x, 2}, {50, 50});
    top->StarList.push_back(Img(star, "art/star.svg"));
  }
}

}  // namespace

PlayGameController* BuildPlayScreen(GameObject* parent) {
  GameObject* screen = Obj(parent, "PlayGame", {0, 0}, {720, 1280});
  screen->AddComponent<engine::PanelGroup>();

  // The background takes taps that miss every card: they clear the selection.
  GameObject* bgObj = Obj(screen, "BgPlay", {0, 0}, {720, 1280});
  engine::Image* bg = Img(bgObj, "art/bg_play_0.svg", kWhite, true);
  bgObj->AddComponent<engine::WindowFill>();
  auto* bgButton = bgObj->AddComponent<engine::Button>();

  // The controller sits on the screen object, so the scene must make it before its children
  // need it; its references are filled below.
  auto* play = screen->AddComponent<PlayGameController>();
  play->BgPlay = bg;
  for (int i = 0; i < 3; ++i) play->BgPlayGame.push_back(engine::MakeSprite("art/bg_play_" + std::to_string(i) + ".svg"));
  bgButton->onClick.push_back([play] { play->OnBgClick(); });

  // The table: a soft mat, then the layers bottom first, then the markers above every card.
  GameObject* frame = Obj(screen, "TableFrame", kTableCentre, {});
  frame->localScale = {kTableScale, kTableScale};
  GameObject* table = Obj(frame, "TableCard", {0, 0}, {});
  play->TableCard = table;
  for (int layer = 0; layer < 4; ++layer) {
    const float k = static_cast<float>(layer) - 1.5f;  // the four layers' steps centred on the frame
    GameObject* g = Obj(table, "Layer" + std::to_string(layer), {kLayerStep.x * k, kLayerStep.y * k}, {});
    play->TemplateGroup.push_back(g);
  }
  play->WidthPerCard = kCellW;
  play->HeightPerCard = kCellH;
  // Cell 0 (top left) so that the 15 x 15 grid is centred on the frame.
  play->FirstIndex = Obj(table, "FirstIndex", {-7 * kCellW, 7 * kCellH}, {});

  play->Block1 = engine::MakeSprite("art/card_overlay.svg");
  play->Block2 = engine::MakeSprite("art/card_overlay.svg");
  play->HightLightSpr1 = engine::MakeSprite("art/card_hint.svg");
  play->HightLightSpr2 = engine::MakeSprite("art/card_hint.svg");

  GameObject* selected = Obj(table, "Selected", {}, kCardSize);
  Img(selected, "art/card_overlay.svg", {1.0f, 0.86f, 0.35f, 0.55f});
  Img(Obj(selected, "Ring", {0, 0}, kCardSize), "art/card_selected.svg");
  selected->SetActive(false);
  play->Selected = selected;
  for (int i = 1; i <= 2; ++i) {
    GameObject* marker = Obj(table, "HightLight" + std::to_string(i), {}, kCardSize);
    Img(marker, "art/card_hint.svg");
    marker->SetActive(false);
    (i == 1 ? play->HightLight1 : play->HightLight2) = marker;
  }
  play->TemplateCard = BuildCardTemplate(table, play);

  const engine::Engine* run = parent->scene() ? parent->scene()->engine() : nullptr;
  play->SpriteCard = LoadTileSet(0, run ? &run->services : nullptr);
  play->SpriteCard1 = LoadTileSet(1, run ? &run->services : nullptr);

  BuildHud(screen, play);

  // The aids along the bottom, pause and settings at the top corners.
  GameObject* bottom = Obj(screen, "BottomBand", {0, -560}, {720, 160});
  Img(bottom, "", kBand, true);
  auto undo = MakeRoundButton(bottom, "Undo", {-255, 12}, 104, "blue", "art/icon_undo.svg", "Undo");
  undo.button->onClick.push_back([play] { play->OnUndoClick(); });
  auto hint = MakeRoundButton(bottom, "Hint", {-85, 12}, 104, "green", "art/icon_hint.svg", "Hint");
  hint.button->onClick.push_back([play] { play->OnHightLightClick(); });
  auto shuffle = MakeRoundButton(bottom, "Shuffle", {85, 12}, 104, "orange", "art/icon_shuffle.svg", "Shuffle");
  shuffle.button->onClick.push_back([play] { play->OnShuffleClick(); });
  auto light = MakeRoundButton(bottom, "HightLightButton", {255, 12}, 104, "blue", "art/icon_highlight_off.svg",
                               "Highlight");
  light.button->onClick.push_back([play] { play->OnHightLight(); });
  play->LightIcon = light.icon;
  play->OnLight = engine::MakeSprite("art/icon_highlight_on.svg");
  play->OffLight = engine::MakeSprite("art/icon_highlight_off.svg");

  GameObject* band = screen->Find("TopBand");
  auto pause = MakeRoundButton(band, "PauseButton", {-285, 38}, 92, "orange", "art/icon_pause.svg", "");
  pause.button->onClick.push_back([play] { play->OnPauseGameClick(); });
  auto settings = MakeRoundButton(band, "SettingButton", {285, 38}, 92, "blue", "art/icon_settings.svg", "");
  settings.button->onClick.push_back([play] { play->OnSettingClick(); });

  auto* layout = screen->AddComponent<PlayLayout>();
  layout->frame = frame;
  layout->table = table;
  layout->top = band;
  layout->bottom = bottom;

  BindPlayKeys(screen, play->TemplateCard);
  return play;
}

}  // namespace scenes
