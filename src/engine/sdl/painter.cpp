#include "engine/sdl/painter.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/log.hpp"
#include "engine/sdl/art_in_page.hpp"
#include "engine/sdl/faces_on_demand.hpp"
#include "engine/sdl/text_layout.hpp"

namespace engine::sdl {
namespace {

// PlaceText packs a box's width and height into one number with a factor of 8192. Raising this
// limit to 8192 or more would let two different boxes share a key.
constexpr int kMaxTextureSide = 4096;

// A text with a letter whose face is on its way is not drawn (rather than with boxes) for up to
// this long; after it, it is drawn as it can be, and again once the face is there.
constexpr std::uint32_t kFaceWaitMs = 3000;

// Pixels let go in one sweep beyond this are handed back to the system: the allocator keeps the
// freed glyphs and pictures of a screen (tens of kilobytes each, inside its heap) otherwise.
constexpr std::size_t kGiveBackBytes = 256u << 10;

// Does nothing on other C libraries than glibc.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

double MsSince(Uint64 counter) {
  return static_cast<double>(SDL_GetPerformanceCounter() - counter) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Clamping first keeps the result within a byte; 0.5 becomes 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - tail.size(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// At least 1, so something tiny, say 0.3 pixels, still gets a texture.
int Side(float v) { return std::clamp(static_cast<int>(std::lround(v)), 1, kMaxTextureSide); }

// Texts the game changes every second (the clock, the score) are made of these alone.
bool IsGlyphText(const std::string& s) {
  // A longer text goes through the full layout, as does an empty one. "12:45" qualifies; "x2" does
  // not.
  if (s.empty() || s.size() > 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == ':' || c == ' ' || c == '.' || c == ',' || c == '/' || c == '+' || c == '-' ||
          c == '%'))
      return false;
  return true;
}

// The order of the list is the order of preference. The error_code form of exists() keeps an
// unreadable path from throwing.
const char* FirstExisting(const char* const* list, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(list[i], ec)) return list[i];
  }
  return nullptr;
}

constexpr const char* kLatinFace = "fonts/NotoSans-Regular.ttf";
constexpr const char* kThaiFace = "fonts/NotoSansThai-Regular.ttf";
constexpr const char* kArabicFace = "fonts/NotoSansArabic-Regular.ttf";
constexpr const char* kHebrewFace = "fonts/NotoSansHebrew-Regular.ttf";
constexpr const char* kCjkFaces = "fonts/NotoSansCJK-Regular.ttc";

// Faces of the collection: the same ideograph is drawn as each country writes it.
enum CjkFace { kJapanese = 0, kKorean = 1, kSimplifiedChinese = 2, kTraditionalChinese = 3 };

// Gives a name such as "fonts/NotoSansCJK-Regular.ttc#2", which Face() splits again at the '#'.
std::string Cjk(int face) { return std::string(kCjkFaces) + "#" + std::to_string(face); }

std::optional<int> CjkFaceOfLanguage(std::string_view language) {
  if (language == "Japanese") return kJapanese;
  if (language == "Korean") return kKorean;
  if (language == "ChineseTraditional") return kTraditionalChinese;
  if (language == "Chinese" || language == "ChineseSimplified") return kSimplifiedChinese;
  return std::nullopt;
}

// Kana is only Japanese and Hangul only Korean: a text with either tells its language.
std::optional<int> CjkFaceOfLetters(std::u32string_view text) {
  // The first kana or Hangul letter decides. Ideographs alone give no answer, since the languages
  // share them, and ChainFor then goes by the game's language.
  for (char32_t c : text) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) return kJapanese;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF)) return kKorean;
  }
  return std::nullopt;
}

// A collection named without '#' means face 0, as Face() also reads it.
std::optional<int> CjkFaceOfFont(const std::string& font) {
  if (font.find("NotoSansCJK") == std::string::npos) return std::nullopt;
  const auto hash = font.rfind('#');
  return hash == std::string::npos ? 0 : std::atoi(font.c_str() + hash + 1);
}

}  // namespace

std::string LanguageFace(std::string_view language) {
  if (const auto cjk = CjkFaceOfLanguage(language)) return Cjk(*cjk);
  if (language == "Thai") return kThaiFace;
  if (language == "Arabic") return kArabicFace;
  if (language == "Hebrew") return kHebrewFace;
  return kLatinFace;
}

constexpr const char* kSystemFontDirs[] = {
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/opentype/noto",
    "/usr/share/fonts/truetype/dejavu",
};
// The game's own file wins; otherwise the bare file name is looked up in the system folders, so
// "fonts/NotoSans-Regular.ttf" may come from the noto folder. When none exists the own path is
// returned all the same, so callers must still expect the opening to fail.
std::filesystem::path FontFile(const std::filesystem::path& root, const std::string& file) {
  std::error_code ec;
  std::filesystem::path own = root / file;
  if (std::filesystem::exists(own, ec)) return own;
  for (const char* dir : kSystemFontDirs) {
    std::filesystem::path system = std::filesystem::path(dir) / std::filesystem::path(file).filename();
    if (std::filesystem::exists(system, ec)) return system;
  }
  return own;
}

MissingScripts FindMissingScripts(const std::filesystem::path& root, std::string_view language,
                                  const std::vector<std::filesystem::path>& systemDirs) {
  struct Script {
    const char* face;
    const char* names;
    const char* package;
    std::vector<std::string_view> languages;
  };
  const Script scripts[] = {
      {kCjkFaces, "Chinese, Japanese, Korean", "fonts-noto-cjk",
       {"Chinese", "ChineseSimplified", "ChineseTraditional", "Japanese", "Korean"}},
      {kThaiFace, "Thai", "fonts-noto-core", {"Thai"}},
      {kArabicFace, "Arabic", "fonts-noto-core", {"Arabic"}},
      {kHebrewFace, "Hebrew", "fonts-noto-core", {"Hebrew"}},
  };
  auto present = [&](const std::string& face) {
    std::error_code ec;
    if (systemDirs.empty()) return std::filesystem::exists(FontFile(root, face), ec);
    if (std::filesystem::exists(root / face, ec)) return true;
    for (const auto& dir : systemDirs)
      if (std::filesystem::exists(dir / std::filesystem::path(face).filename(), ec)) return true;
    return false;
  };
  MissingScripts out;
  for (const Script& s : scripts) {
    if (present(s.face)) continue;
    out.line += std::string(out.line.empty() ? "" : "; ") + s.names + " (" + s.package + ")";
    for (std::string_view l : s.languages) out.languageNeedsOne = out.languageNeedsOne || l == language;
  }
  if (!out.line.empty()) out.line = "Fonts: texts in " + out.line + " cannot be drawn: that font package is not installed";
  return out;
}

Painter::Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot)
    : Painter(renderer, std::move(assetsRoot), Options{}) {}

Painter::Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot, Options options)
    : renderer_(renderer), root_(std::move(assetsRoot)), options_(options) {
  // The cards' pictures are emoji: where the emoji face is not packed it comes while the first
  // screens show, before a level can be reached.
  WantFaceAt(kEmojiFont, true);
  ReadArtInPage(root_.string());
}

// The renderer and SDL_ttf must still be up here: textures belong to the renderer, and fonts
// cannot be closed after TTF_Quit.
Painter::~Painter() {
  Reset();
  for (auto& [key, font] : faces_)
    if (font) TTF_CloseFont(font);
  for (auto& [key, g] : glyphs_) SDL_FreeSurface(g.surface);
  if (emoji_) TTF_CloseFont(emoji_);
  if (textEmoji_) TTF_CloseFont(textEmoji_);
}

bool Painter::SetLanguage(std::string_view language) {
  if (language == language_) return false;
  language_ = language;
  // Where the language's face is not packed it is fetched now, so its texts wait for it as
  // little as can be.
  std::string face = LanguageFace(language_);
  if (face != kLatinFace) {
    face.resize(std::min(face.size(), face.rfind('#')));
    WantFaceAt((root_ / face).string(), false);
    if (const auto at = face.rfind("-Regular."); at != std::string::npos) {
      face.replace(at, 8, "-Bold");
      WantFaceAt((root_ / face).string(), false);
    }
  }
  // Texts drawn for the old language are made again as they are asked for.
  Reset();
  return true;
}

bool Painter::TakeNewFaces() {
  const bool replaced = FacesReplaced() != facesSeen_;
  if (!replaced && FacesFailed() == failedSeen_) return false;
  facesSeen_ = FacesReplaced();
  failedSeen_ = FacesFailed();
  // Texts that waited are drawn now, with the new face or as they can be without it.
  held_.clear();
  shown_.clear();
  shownView_.reset();
  if (!replaced) return true;
  // Only texts and emoji come from the faces: the art keeps its textures.
  for (auto it = cache_.begin(); it != cache_.end();) {
    const std::string& key = it->first;
    if (key.rfind("text\x1f", 0) == 0 || key.rfind("glyph\x1f", 0) == 0 || key.rfind("emoji:", 0) == 0) {
      for (auto& [size, t] : it->second.sizes) SDL_DestroyTexture(t.tex);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, font] : faces_)
    if (font) TTF_CloseFont(font);
  faces_.clear();
  fontSizes_.clear();
  for (auto& [key, g] : glyphs_) SDL_FreeSurface(g.surface);
  glyphs_.clear();
  glyphSizes_.clear();
  if (emoji_) TTF_CloseFont(emoji_);
  if (textEmoji_) TTF_CloseFont(textEmoji_);
  emoji_ = textEmoji_ = nullptr;
  emojiTried_ = textEmojiTried_ = false;
  noGlyph_.clear();
  advances_.clear();
  std::erase_if(broken_, [](const std::string& b) { return b.rfind("emoji:", 0) == 0; });
  return true;
}

// shown_ holds pointers into cache_, so both are emptied together. Without shownView_ the next
// DrawChanges falls back to a full Draw.
void Painter::Reset() {
  for (auto& [key, fam] : cache_)
    for (auto& [size, t] : fam.sizes) SDL_DestroyTexture(t.tex);
  cache_.clear();
  askedPrev_.clear();
  askedNow_.clear();
  shown_.clear();
  shownView_.reset();
}

std::size_t Painter::textureCount() const {
  std::size_t n = 0;
  for (auto& [key, fam] : cache_) n += fam.sizes.size();
  return n;
}

void Painter::LogOnce(const std::string& what) {
  if (logged_.insert(what).second) LogWarning(what);
}

void Painter::BeginDraw() {
  ++drawSerial_;
  now_ = SDL_GetTicks();
  wantsRedraw_ = false;
  deferred_ = false;
  makingMs_ = 0;
  askedPrev_.swap(askedNow_);
  askedNow_.clear();
}

// The clip is lifted first because SDL_RenderFillRect obeys it.
void Painter::Background(const Viewport& vp) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect canvas{vp.left, vp.top, vp.width, vp.height};
  SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
  SDL_RenderFillRect(renderer_, &canvas);
}

void Painter::Draw(const std::vector<DrawItem>& items, const Viewport& vp) {
  BeginDraw();
  Background(vp);
  // The draw list keeps what lies beyond the canvas (a list scrolled away, a card flying in) off
  // the window's sides; what reaches the window (backdrops) is drawn over all of it.
  const SDL_Rect window{0, 0, vp.pixelW, vp.pixelH};
  SDL_RenderSetClipRect(renderer_, &window);
  // Pixel places depend on the viewport, so the old ones hold only while window size and canvas
  // are unchanged.
  const bool sameView = shownView_ && shownView_->pixelW == vp.pixelW && shownView_->pixelH == vp.pixelH &&
                        shownView_->canvas == vp.canvas;
  shown_ = PlaceAll(items, vp, sameView);
  for (std::size_t i = 0; i < items.size(); ++i) Paint(shown_[i], items[i]);
  SDL_RenderSetClipRect(renderer_, nullptr);
  shownView_ = vp;
  KeepItems(items);
  changed_ = {0, 0, vp.pixelW, vp.pixelH};
  // Last, so that each texture painted above already bears this draw's serial.
  Evict();
}

std::vector<Painter::Placed> Painter::PlaceAll(const std::vector<DrawItem>& items, const Viewport& vp, bool sameView) {
  std::vector<Placed> out;
  out.reserve(items.size());
  const bool keep = sameView && shown_.size() == items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (keep && !shown_[i].standIn && shown_[i].hash == ItemHash(items[i])) {
      out.push_back(std::move(shown_[i]));
      // Skipping Get also skips its stamps; without this the texture would look idle to Evict and
      // be destroyed while still shown.
      Touch(out.back());
    } else {
      out.push_back(Place(items[i], vp));
    }
  }
  return out;
}

// Placed has no colour or kind of its own, and SameLook needs last frame's to compare.
void Painter::KeepItems(const std::vector<DrawItem>& items) {
  shownItems_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) shownItems_[i] = {items[i].color, items[i].kind};
}

// Compares what reaches the screen, not the inputs: whole pixels, texture handles and colours as
// bytes. Alpha going from 0.500 to 0.501 stays 128 and counts as no change.
bool Painter::SameLook(const Placed& a, const Placed& b, const ShownItem& was, const DrawItem& d) {
  if (a.clipped != b.clipped || a.cx != b.cx || a.cy != b.cy || a.cw != b.cw || a.ch != b.ch) return false;
  if (a.texture != b.texture || a.plain != b.plain || a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h ||
      a.sx != b.sx || a.sy != b.sy || a.sw != b.sw || a.sh != b.sh || was.kind != d.kind)
    return false;
  if (Channel(was.color.r) != Channel(d.color.r) || Channel(was.color.g) != Channel(d.color.g) ||
      Channel(was.color.b) != Channel(d.color.b) || Channel(was.color.a) != Channel(d.color.a))
    return false;
  if (a.glyphs.size() != b.glyphs.size()) return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i)
    if (a.glyphs[i].tex != b.glyphs[i].tex || a.glyphs[i].dx != b.glyphs[i].dx) return false;
  return true;
}

// For a text made of glyphs, p.tex is merely its first drawn glyph, which the loop covers.
void Painter::Touch(Placed& p) {
  auto touch = [this](Tex* t, Family* f) {
    if (t) {
      t->lastDraw = drawSerial_;
      t->lastTicks = now_;
    }
    if (f) f->lastDraw = drawSerial_;
  };
  if (p.glyphs.empty()) touch(p.tex, p.fam);
  for (Glyph& g : p.glyphs) touch(g.tex, g.fam);
}

// Returns whether anything was painted. It relies on the render target still holding the previous
// frame, since pixels outside the changed rectangle are left as they are. Another view or another
// number of items leads to a full Draw.
bool Painter::DrawChanges(const std::vector<DrawItem>& items, const Viewport& vp) {
  const bool sameView = shownView_ && shownView_->pixelW == vp.pixelW && shownView_->pixelH == vp.pixelH &&
                        shownView_->canvas == vp.canvas;
  if (!sameView || items.size() != shown_.size()) {
    Draw(items, vp);
    return true;
  }
  BeginDraw();
  std::vector<Placed> now;
  now.reserve(items.size());
  changed_ = {};
  SDL_Rect dirty{0, 0, 0, 0};
  auto add = [&dirty](const Placed& p) {
    if (!p.visible()) return;
    const SDL_Rect r{p.x, p.y, p.w, p.h};
    if (SDL_RectEmpty(&dirty))
      dirty = r;
    else
      SDL_UnionRect(&dirty, &r, &dirty);
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Most items show what they showed: they keep their place without a look-up.
    if (!shown_[i].standIn && shown_[i].hash == ItemHash(items[i])) {
      // The old record is moved from here and not read again; the comparison below touches only
      // records that were placed anew.
      now.push_back(std::move(shown_[i]));
      Touch(now.back());
      continue;
    }
    now.push_back(Place(items[i], vp));
    const Placed& a = shown_[i];
    const Placed& b = now.back();
    // Only what lands on other pixels counts: a bar that drains by less than a pixel does not.
    // A new texture (a sharp one after a stand-in) counts as a change too.
    if (!SameLook(a, b, shownItems_[i], items[i])) {
      // The old place must be erased and the new one drawn. An item 20 wide moving from x 10 to x
      // 50 makes the rectangle span 10 to 70, including what lies between.
      add(a);
      add(b);
    }
  }
  const SDL_Rect canvas{vp.left, vp.top, vp.width, vp.height};
  const SDL_Rect window{0, 0, vp.pixelW, vp.pixelH};
  SDL_Rect clip;
  const bool any = !SDL_RectEmpty(&dirty) && SDL_IntersectRect(&dirty, &window, &clip);
  if (any) {
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // As Background() lays them: the frame's colour beside the canvas, the canvas's on it.
    SDL_SetRenderDrawColor(renderer_, kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_Rect onCanvas;
    SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
    if (SDL_IntersectRect(&clip, &canvas, &onCanvas)) SDL_RenderFillRect(renderer_, &onCanvas);
    // The background has just wiped the rectangle, so unchanged items that reach into it are
    // painted again too, in list order to keep what overlaps right.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Placed& p = now[i];
      const SDL_Rect r{p.x, p.y, p.w, p.h};
      if (p.visible() && SDL_HasIntersection(&r, &clip)) Paint(p, items[i]);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    changed_ = {clip.x, clip.y, clip.w, clip.h};
  }
  // Kept even when nothing was painted, so the next frame compares with the latest places.
  shown_ = std::move(now);
  KeepItems(items);
  Evict();
  return any;
}

template <class Make>
Painter::Tex* Painter::Get(const std::string& family, Size size, Make&& make, bool standIns) {
  Family& fam = cache_[family];
  fam.lastDraw = drawSerial_;
  lastFamily_ = &fam;
  lastStandIn_ = false;
  auto touch = [this](Tex& t) {
    t.lastDraw = drawSerial_;
    t.lastTicks = now_;
    return &t;
  };
  if (auto it = fam.sizes.find(size); it != fam.sizes.end()) return touch(it->second);

  std::string ask = family;
  ask += '\x1f' + std::to_string(size.first) + 'x' + std::to_string(size.second);
  const bool askedBefore = askedPrev_.count(ask) != 0;
  askedNow_.insert(std::move(ask));
  auto nearest = [&]() -> Tex* {
    auto pick = fam.sizes.end();
    for (auto it = fam.sizes.begin(); it != fam.sizes.end(); ++it) {
      if (it->first.first >= size.first) {
        pick = it;
        break;
      }
    }
    if (pick == fam.sizes.end()) pick = std::prev(fam.sizes.end());
    wantsRedraw_ = true;
    lastStandIn_ = true;
    return touch(pick->second);
  };
  // A size seen for the first time is most often a frame of a scale tween: draw the nearest
  // texture we have, scaled, and rasterise only once the size holds for a second draw.
  if (standIns && !fam.sizes.empty() && !askedBefore) return nearest();
  // This draw's time for new pictures is spent: the rest come in the next draws.
  if (standIns && OutOfTime()) {
    if (!fam.sizes.empty()) {
      deferred_ = true;
      return nearest();
    }
    PutOff();
    return nullptr;
  }

  const Uint64 started = SDL_GetPerformanceCounter();
  SDL_Surface* s = make();
  makingMs_ += MsSince(started);
  if (!s) return nullptr;
  Tex t;
  t.w = s->w;
  t.h = s->h;
  t.px = size.first;
  t.tex = Upload(s, t.opaque);
  if (!t.tex) return nullptr;
  return touch(fam.sizes.emplace(size, t).first->second);
}

// Lets PaintItem skip blending. A surface that has alpha but cannot be examined here counts as not
// opaque, which costs only speed. Rows are stepped by pitch because they may be padded.
static bool Opaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

// Takes over the surface and frees it on failure too; opacity must therefore be read first.
SDL_Texture* Painter::Upload(SDL_Surface* s, bool& opaque) {
  opaque = Opaque(s);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!tex) {
    LogOnce(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

bool Painter::OutOfTime() const { return options_.makeBudgetMs > 0 && makingMs_ >= options_.makeBudgetMs; }

void Painter::PutOff() {
  deferred_ = true;
  wantsRedraw_ = true;
  lastStandIn_ = true;
}

// Ages the cache without a draw. Textures of the last draw still carry the current serial and
// stay, so the picture on screen can be repainted.
void Painter::Sweep() {
  now_ = SDL_GetTicks();
  Evict();
}

// Lets go of idle glyph surfaces, then the emoji font once no glyph is left, then idle textures,
// and returns memory to the system if enough came free.
void Painter::Evict() {
  // A glyph is kept while pictures are being scaled from it (a resize); its sizes on screen are
  // textures of their own.
  std::size_t freed = 0;
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    if (now_ - it->second.used >= options_.glyphMs) {
      freed += static_cast<std::size_t>(it->second.surface->pitch) * it->second.surface->h;
      SDL_FreeSurface(it->second.surface);
      it = glyphs_.erase(it);
    } else {
      ++it;
    }
  }
  // The font keeps a copy of every glyph it drew (a card's picture is 70 kB): it goes with the
  // last of them and opens again for the next new size.
  const bool fontGoes = glyphs_.empty() && emoji_;
  if (fontGoes) {
    TTF_CloseFont(emoji_);
    emoji_ = nullptr;
    // Lets EmojiGlyph open the font again. glyphSizes_ is left alone, so known emoji can still be
    // measured without it.
    emojiTried_ = false;
  }
  for (auto fit = cache_.begin(); fit != cache_.end();) {
    Family& fam = fit->second;
    const bool drawnNow = fam.lastDraw == drawSerial_;
    for (auto it = fam.sizes.begin(); it != fam.sizes.end();) {
      const Tex& t = it->second;
      // Unsigned subtraction stays right when the millisecond counter wraps.
      const std::uint32_t idle = now_ - t.lastTicks;
      // A texture of the current draw never goes. One whose family was drawn at another size goes
      // after supersededMs, typically a left-over step of a resize; any other waits for unusedMs.
      const bool gone = t.lastDraw != drawSerial_ &&
                        ((drawnNow && idle >= options_.supersededMs) || idle >= options_.unusedMs);
      if (gone) {
        freed += static_cast<std::size_t>(t.w) * t.h * 4;
        SDL_DestroyTexture(t.tex);
        it = fam.sizes.erase(it);
      } else {
        ++it;
      }
    }
    fit = fam.sizes.empty() ? cache_.erase(fit) : std::next(fit);
  }
  if (fontGoes || freed >= kGiveBackBytes) GiveBackFreedMemory();
}

// Clears what the last Get left behind, because a plain rectangle or an empty item never calls
// Get.
Painter::Placed Painter::Place(const DrawItem& d, const Viewport& vp) {
  lastFamily_ = nullptr;
  lastStandIn_ = false;
  Placed p = d.kind == DrawItem::Kind::Image ? PlaceImage(d, vp) : d.text ? PlaceText(d, vp) : Placed{};
  p.hash = ItemHash(d);
  if (p.tex) p.texture = p.tex->tex;
  if (d.clipped) {
    const PixelRect c = vp.ToPixels(d.clip);
    p.clipped = true;
    p.cx = static_cast<int>(std::lround(c.x));
    p.cy = static_cast<int>(std::lround(c.y));
    // Both edges are rounded and then subtracted, so neighbouring clips meet without a gap. From x
    // 10.4 and width 10.4 the edges are 10 and 21, a width of 11; rounding the width alone would
    // give 10.
    p.cw = static_cast<int>(std::lround(c.x + c.w)) - p.cx;
    p.ch = static_cast<int>(std::lround(c.y + c.h)) - p.cy;
  }
  return p;
}

Painter::Placed Painter::PlaceImage(const DrawItem& d, const Viewport& vp) {
  Placed p;
  const PixelRect pr = vp.ToPixels(d.rect);
  if (pr.w <= 0 || pr.h <= 0) return p;
  const float fill = std::clamp(d.fill, 0.0f, 1.0f);
  if (!d.sprite || d.sprite->path.empty()) {
    p.plain = true;
    p.x = static_cast<int>(std::lround(pr.x));
    p.y = static_cast<int>(std::lround(pr.y));
    p.w = static_cast<int>(std::lround(pr.x + pr.w * fill)) - p.x;
    p.h = static_cast<int>(std::lround(pr.y + pr.h)) - p.y;
    return p;
  }

  const std::string& path = d.sprite->path;
  // The texture is made at the size it covers on screen; the copy is pixel for pixel.
  p.x = static_cast<int>(std::lround(pr.x));
  p.y = static_cast<int>(std::lround(pr.y));
  p.w = Side(pr.w);
  p.h = Side(pr.h);
  Tex* t = nullptr;
  if (path.rfind("emoji:", 0) == 0) {
    // Centred in the rectangle, keeping the glyph's aspect.
    const std::string utf8 = path.substr(6);
    if (OutOfTime() && !glyphSizes_.count(utf8)) {
      PutOff();
      p.standIn = true;
      return p;
    }
    const Size glyphSize = EmojiSize(utf8);
    if (glyphSize.first <= 0 || glyphSize.second <= 0) return p;
    const float k = std::min(pr.w / glyphSize.first, pr.h / glyphSize.second);
    p.w = Side(glyphSize.first * k);
    p.h = Side(glyphSize.second * k);
    p.x = static_cast<int>(std::lround(pr.x + (pr.w - p.w) * 0.5f));
    p.y = static_cast<int>(std::lround(pr.y + (pr.h - p.h) * 0.5f));
    t = Get(path, {p.w, p.h}, [&]() -> SDL_Surface* {
      SDL_Surface* glyph = EmojiGlyph(utf8);
      return glyph ? ScaleGlyph(glyph, p.w, p.h) : nullptr;
    });
  } else if (d.sprite->bitmap) {
    const Bitmap& bm = *d.sprite->bitmap;
    t = Get(path, {0, 0}, [&] { return BitmapSurface(bm); });
  } else if (EndsWithNoCase(path, ".svg")) {
    t = Get(path, {p.w, p.h}, [&] { return RenderSvg(path, p.w, p.h); });
  } else {
    t = Get(path, {0, 0}, [&] { return LoadImageFile(path); });
  }
  p.standIn = lastStandIn_;  // a picture put off to the next draw is looked at again there
  if (!t || t->w <= 0 || t->h <= 0) return p;
  p.tex = t;
  p.fam = lastFamily_;
  p.sw = t->w;
  p.sh = t->h;
  if (fill < 1.0f) {
    p.sw = static_cast<int>(std::lround(t->w * fill));
    p.w = static_cast<int>(std::lround(p.w * fill));
    if (p.sw <= 0 || p.w <= 0) p.tex = nullptr;
  }
  return p;
}

Painter::Placed Painter::PlaceText(const DrawItem& d, const Viewport& vp) {
  Placed p;
  const Text& text = *d.text;
  const PixelRect pr = vp.ToPixels(d.rect);
  // A text scaled with its object (a window shrinking away) is drawn smaller with it.
  const int px = static_cast<int>(std::lround(text.fontSize * vp.scale * d.scale));
  if (px < 1 || pr.w <= 0) return p;
  const int wrap = Side(pr.w);
  const int boxH = Side(pr.h);
  float w = 0, h = 0;
  if (IsGlyphText(text.text) && PlaceGlyphs(text, px, wrap, p)) {
    w = static_cast<float>(p.w);
    h = static_cast<float>(p.h);
  } else {
    p = Placed{};
    std::string family = "text\x1f" + language_ + '\x1f' + text.font;
    family += text.bold ? "\x1f" "b" : "\x1f" "r";
    family += static_cast<char>('0' + static_cast<int>(text.align));
    family += '\x1f';
    family += text.text;
    const auto held = held_.find(family);
    const bool mayWait = held == held_.end();
    if (!mayWait && now_ - held->second < kFaceWaitMs) {
      p.standIn = true;  // looked at again by the next draw
      wantsRedraw_ = true;
      return p;
    }
    awaitingFace_ = false;
    // The box's height is part of the size: a text is fitted to its whole box.
    Tex* t = Get(family, {px, wrap + boxH * 8192}, [&] { return RenderText(text, px, wrap, boxH, mayWait); });
    if (!t && mayWait && awaitingFace_) {
      held_.emplace(family, now_);
      p.standIn = true;
      wantsRedraw_ = true;
      return p;
    }
    p.standIn = lastStandIn_;
    if (!t || t->px <= 0) return p;
    p.tex = t;
    p.fam = lastFamily_;
    p.sw = t->w;
    p.sh = t->h;

    // A stand-in rendered at another size is scaled to the wanted one.
    const float k = static_cast<float>(px) / t->px;
    w = t->px == px ? static_cast<float>(t->w) : t->w * k;
    h = t->px == px ? static_cast<float>(t->h) : t->h * k;
  }
  // A text read right to left starts at the right: its left and right alignments swap.
  TextAlign align = text.align;
  if (align != TextAlign::Center && IsRightToLeftText(text.text))
    align = align == TextAlign::Left ? TextAlign::Right : TextAlign::Left;
  float x = pr.x;
  if (align == TextAlign::Center)
    x = pr.x + (pr.w - w) * 0.5f;
  else if (align == TextAlign::Right)
    x = pr.x + pr.w - w;
  p.x = static_cast<int>(std::lround(x));
  p.y = static_cast<int>(std::lround(pr.y + (pr.h - h) * 0.5f));
  p.w = static_cast<int>(std::lround(w));
  p.h = static_cast<int>(std::lround(h));
  return p;
}

bool Painter::PlaceGlyphs(const Text& text, int px, int wrap, Placed& p) {
  std::string family = "glyph\x1f" + language_ + '\x1f' + text.font;
  family += text.bold ? "\x1f" "b\x1f" : "\x1f" "r\x1f";
  const std::size_t stem = family.size();
  int w = 0, h = 0;
  for (char c : text.text) {
    if (c == ' ') {
      // A space draws nothing, but moves the next glyph on by its width in the font.
      family.resize(stem);
      family += "space\x1f" + std::to_string(px);
      auto it = advances_.find(family);
      if (it == advances_.end()) it = advances_.emplace(family, Advance(text, ' ', px)).first;
      p.glyphs.push_back({nullptr, nullptr, w});
      w += it->second;
      continue;
    }
    family.resize(stem);
    family += c;
    if (noGlyph_.count(family)) return false;
    Tex* t = Get(family, {px, 0}, [&] {
      Text one;
      one.text.assign(1, c);
      one.font = text.font;
      one.bold = text.bold;
      one.align = TextAlign::Left;
      return RenderText(one, px, kMaxTextureSide, kMaxTextureSide, false);
    }, false);
    if (!t || t->w <= 0 || t->h <= 0) {
      noGlyph_.insert(family);
      return false;
    }
    p.glyphs.push_back({t, lastFamily_, w});
    w += t->w;
    h = std::max(h, t->h);
  }
  // Too wide for its box: the full layout shrinks it. All spaces: nothing to draw.
  if (w > wrap || h == 0) return false;
  for (const Glyph& g : p.glyphs)
    if (g.tex) {
      p.tex = g.tex;
      p.fam = g.fam;
      break;
    }
  p.w = w;
  p.h = h;
  return true;
}

void Painter::Paint(const Placed& p, const DrawItem& d) {
  if (!p.visible()) return;
  if (p.clipped) {
    // Inside both the item's window and whatever clip the draw already has.
    SDL_Rect outer;
    SDL_RenderGetClipRect(renderer_, &outer);
    // An unset clip reads back as an empty rectangle, so the flag is needed to tell it apart and
    // to restore the right state afterwards.
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_Rect inner{p.cx, p.cy, p.cw, p.ch};
    if (hadClip && !SDL_IntersectRect(&inner, &outer, &inner)) return;
    if (inner.w <= 0 || inner.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &inner);
    PaintItem(p, d);
    SDL_RenderSetClipRect(renderer_, hadClip ? &outer : nullptr);
    return;
  }
  PaintItem(p, d);
}

void Painter::PaintItem(const Placed& p, const DrawItem& d) {
  if (!p.glyphs.empty()) {
    const Uint8 r = Channel(d.color.r), g = Channel(d.color.g), b = Channel(d.color.b), a = Channel(d.color.a);
    for (const Glyph& gl : p.glyphs) {
      if (!gl.tex) continue;
      const SDL_Rect dst{p.x + gl.dx, p.y, gl.tex->w, gl.tex->h};
      // Several items can share one texture, so colour, alpha and blend mode are set before each
      // copy and never assumed from the last one.
      SDL_SetTextureColorMod(gl.tex->tex, r, g, b);
      SDL_SetTextureAlphaMod(gl.tex->tex, a);
      SDL_SetTextureBlendMode(gl.tex->tex, SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(renderer_, gl.tex->tex, nullptr, &dst);
    }
    return;
  }
  const SDL_Rect dst{p.x, p.y, p.w, p.h};
  if (p.plain) {
    SDL_SetRenderDrawBlendMode(renderer_, d.color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Channel(d.color.r), Channel(d.color.g), Channel(d.color.b), Channel(d.color.a));
    SDL_RenderFillRect(renderer_, &dst);
    return;
  }
  const SDL_Rect src{p.sx, p.sy, p.sw, p.sh};
  SDL_Texture* tex = p.tex->tex;
  SDL_SetTextureColorMod(tex, Channel(d.color.r), Channel(d.color.g), Channel(d.color.b));
  SDL_SetTextureAlphaMod(tex, Channel(d.color.a));
  // Blending an opaque picture changes nothing and costs a read of every pixel under it.
  SDL_SetTextureBlendMode(tex, p.tex->opaque && d.color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopy(renderer_, tex, &src, &dst);
}

// Each file is read once. A missing or empty file is remembered as an empty string, so later calls
// return null without touching the disk.
const std::string* Painter::FileBytes(const std::string& path) {
  if (auto it = files_.find(path); it != files_.end()) return it->second.empty() ? nullptr : &it->second;
  std::ifstream in(root_ / path, std::ios::binary);
  std::ostringstream buf;
  if (in) buf << in.rdbuf();
  auto& bytes = files_[path] = buf.str();
  if (bytes.empty()) {
    LogOnce(!in ? "sprite not found: " + path : "cannot draw " + path + ": the file is empty");
    return nullptr;
  }
  return &bytes;
}

SDL_Surface* Painter::RenderSvg(const std::string& path, int w, int h) {
  if (broken_.count(path)) return nullptr;
  const std::string* bytes = FileBytes(path);
  if (!bytes) return nullptr;
  // The SVG reader draws whatever came before a cut, so a file cut short would draw part of
  // itself or nothing without a word: a whole file ends with its root's closing tag.
  const std::size_t last = bytes->find_last_not_of(" \t\r\n");
  if (last == std::string::npos || last + 1 < 6 || bytes->compare(last + 1 - 6, 6, "</svg>") != 0) {
    broken_.insert(path);
    LogOnce("cannot draw " + path + ": the file ends before its closing </svg> (cut short?)");
    return nullptr;
  }
  // Large art is drawn by the page's browser where it has it ready, in a fraction of the time.
  if (static_cast<long>(w) * h >= kArtInPagePixels) {
    if (SDL_Surface* drawn = ArtInPage((root_ / path).string(), w, h)) {
      ++stats_.svgRenders;
      return drawn;
    }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    broken_.insert(path);
    LogOnce("cannot draw " + path + ": " + IMG_GetError());
    return nullptr;
  }
  ++stats_.svgRenders;
  return s;
}

SDL_Surface* Painter::BitmapSurface(const Bitmap& bm) {
  // SDL is given only a pointer and a pitch, so the buffer must be shown to hold every row: 100 x
  // 50 pixels need 20000 bytes.
  if (bm.width <= 0 || bm.height <= 0 || bm.rgba.size() < static_cast<std::size_t>(bm.width) * bm.height * 4)
    return nullptr;
  // Upload frees the surface, never the pixels it borrows.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bm.rgba.data()), bm.width, bm.height,
                                                      32, bm.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    LogOnce(std::string("cannot show a downloaded picture: ") + SDL_GetError());
    return nullptr;
  }
  ++stats_.imageLoads;
  return s;
}

SDL_Surface* Painter::LoadImageFile(const std::string& path) {
  if (broken_.count(path)) return nullptr;
  SDL_Surface* s = IMG_Load((root_ / path).string().c_str());
  if (!s) {
    broken_.insert(path);
    LogOnce("cannot load sprite " + path + ": " + IMG_GetError());
    return nullptr;
  }
  ++stats_.imageLoads;
  return s;
}

// Sizes outlive the glyph surfaces that Evict frees, so an emoji seen before is measured without
// rendering it again.
Painter::Size Painter::EmojiSize(const std::string& utf8) {
  if (auto it = glyphSizes_.find(utf8); it != glyphSizes_.end()) return it->second;
  SDL_Surface* g = EmojiGlyph(utf8);
  return g ? Size{g->w, g->h} : Size{0, 0};
}

SDL_Surface* Painter::EmojiGlyph(const std::string& utf8) {
  if (auto it = glyphs_.find(utf8); it != glyphs_.end()) {
    it->second.used = now_;
    return it->second.surface;
  }
  if (!emojiTried_) {
    emojiTried_ = true;
    emoji_ = TTF_OpenFont(kEmojiFont, kEmojiStrike);
    if (!emoji_) LogOnce(std::string("no emoji font: ") + TTF_GetError());
  }
  if (!emoji_) WantFaceAt(kEmojiFont, false);
  if (!emoji_ || utf8.empty() || broken_.count("emoji:" + utf8)) return nullptr;
  const Uint64 started = SDL_GetPerformanceCounter();
  SDL_Surface* s = TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  makingMs_ += MsSince(started);
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (!rgba) {
    broken_.insert("emoji:" + utf8);
    LogOnce("cannot draw emoji " + utf8 + ": " + TTF_GetError());
    return nullptr;
  }
  ++stats_.emojiRenders;
  glyphSizes_[utf8] = {rgba->w, rgba->h};
  glyphs_[utf8] = {rgba, now_};
  return rgba;
}

SDL_Surface* Painter::ScaleGlyph(SDL_Surface* glyph, int w, int h) {
  // Halve first while the glyph is more than twice too big: one bilinear step from 136 pixels to
  // 40 would skip most of the source pixels and look ragged.
  SDL_Surface* cur = glyph;
  // From 136 x 128 to 40 x 38, one halving gives 68 x 64. The next would give 34, below 40, so the
  // final stretch goes from 68 to 40.
  while (cur->w / 2 >= w && cur->h / 2 >= h) {
    SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, cur->w / 2, cur->h / 2, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed halving is not fatal: the final stretch starts from the last good surface.
    if (!half || SDL_SoftStretchLinear(cur, nullptr, half, nullptr) != 0) {
      if (half) SDL_FreeSurface(half);
      break;
    }
    // Frees intermediate steps only; the original glyph belongs to the cache.
    if (cur != glyph) SDL_FreeSurface(cur);
    cur = half;
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out && SDL_SoftStretchLinear(cur, nullptr, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  if (cur != glyph) SDL_FreeSurface(cur);
  if (!out) {
    LogOnce(std::string("cannot scale an emoji: ") + SDL_GetError());
    return nullptr;
  }
  ++stats_.emojiScales;
  return out;
}

TTF_Font* Painter::Face(const std::string& font, bool bold) {
  const std::string key = font + (bold ? "\x1f" "b" : "\x1f" "r");
  // A null entry is a remembered failure, so a face that cannot be opened is not tried again on
  // every text.
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (!font.empty()) {
    // "file.ttc#N" is face N of a collection; a bold text takes the family's own bold face
    // ("-Regular" becomes "-Bold") when there is one, and a thickened regular face otherwise.
    std::string file = font;
    long face = 0;
    if (const auto hash = file.rfind('#'); hash != std::string::npos) {
      face = std::strtol(file.c_str() + hash + 1, nullptr, 10);
      file.resize(hash);
    }
    bool thicken = bold;
    if (bold) {
      // The search includes the dot, but only the eight characters of "-Regular" are replaced:
      // "NotoSans-Regular.ttf" becomes "NotoSans-Bold.ttf". The bold file is opened with the same
      // face number.
      if (const auto at = file.rfind("-Regular."); at != std::string::npos) {
        std::string boldFile = file;
        boldFile.replace(at, 8, "-Bold");
        std::error_code ec;
        if (std::filesystem::exists(FontFile(root_, boldFile), ec)) {
          file = std::move(boldFile);
          thicken = false;
        }
      }
    }
    f = TTF_OpenFontIndex(FontFile(root_, file).string().c_str(), 32, face);
    if (f && thicken) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (!f) {
      // A file that is there but does not load is named with its reason; a missing one is said
      // by Font().
      std::error_code ec;
      const std::filesystem::path where = FontFile(root_, file);
      if (std::filesystem::exists(where, ec)) {
        const auto size = std::filesystem::file_size(where, ec);
        LogOnce("cannot load font " + file + ": " + (size == 0 ? std::string("the file is empty") : TTF_GetError()) +
                "; using the default font");
      }
    }
  } else {
    // The bold list is tried first; failing that, a regular default is thickened.
    const char* file = bold ? FirstExisting(kDefaultBoldFonts, std::size(kDefaultBoldFonts)) : nullptr;
    const bool synthetic = bold && !file;
    if (!file) file = FirstExisting(kDefaultFonts, std::size(kDefaultFonts));
    if (file) f = TTF_OpenFont(file, 32);
    if (f && synthetic) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (!f) LogOnce("no default font found: texts are not drawn");
  }
  faces_[key] = f;
  return f;
}

// Unlike Face, this falls back to the default font, so a text whose font is missing is still drawn
// if a default exists.
TTF_Font* Painter::Font(const std::string& font, bool bold) {
  if (font.empty()) return Face("", bold);
  if (TTF_Font* f = Face(font, bold)) return f;
  std::error_code ec;
  if (!std::filesystem::exists(FontFile(root_, font.substr(0, font.rfind('#'))), ec))
    LogOnce("font not found: " + font + ", using the default font");
  return Face("", bold);
}

// A second opening of the emoji font, apart from emoji_, which Evict closes when the picture
// glyphs are gone.
TTF_Font* Painter::TextEmojiFont() {
  if (!textEmojiTried_) {
    textEmojiTried_ = true;
    textEmoji_ = TTF_OpenFont(kEmojiFont, kEmojiStrike);
    if (!textEmoji_) LogOnce(std::string("no emoji font for texts: ") + TTF_GetError());
  }
  return textEmoji_;
}

FontChain Painter::ChainFor(const Text& t) {
  const bool bold = t.bold;
  auto face = [this, bold](std::string path) -> FontChain::Entry {
    return {[this, bold, path = std::move(path)] { return Face(path, bold); }};
  };
  std::vector<FontChain::Entry> entries;
  const std::string own = t.font.empty() ? LanguageFace(language_) : t.font;
  entries.push_back({[this, bold, own] { return Font(own, bold); }});
  // Ideographs in the face of the text's own language where it shows, else the game's.
  std::optional<int> cjk = CjkFaceOfFont(t.font);
  if (!cjk) cjk = CjkFaceOfLetters(FromUtf8(t.text));
  if (!cjk) cjk = CjkFaceOfLanguage(language_);
  entries.push_back(face(Cjk(cjk.value_or(kJapanese))));
  for (const char* f : {kThaiFace, kArabicFace, kHebrewFace, kLatinFace}) entries.push_back(face(f));
  entries.push_back({[this] { return TextEmojiFont(); }, true});
  entries.push_back(face(""));
  FontChain chain(std::move(entries), [this, bold](char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (WantFaceFor(c, bold))
      awaitingFace_ = true;
    else
      LogOnce(std::string("no font draws ") + code);
  });
  chain.KeepSizesIn(&fontSizes_);
  return chain;
}

int Painter::Advance(const Text& t, char32_t c, int px) {
  FontChain chain = ChainFor(t);
  chain.SetSize(px);
  TTF_Font* f = chain.For(c);
  if (!f) f = chain.Primary();
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  // Without metrics a quarter of the font size is assumed, 10 pixels at size 40, so that a space
  // still separates its neighbours.
  if (!f || TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return px / 4;
  return advance;
}

SDL_Surface* Painter::RenderText(const Text& t, int px, int wrap, int boxH, bool mayWait) {
  FontChain chain = ChainFor(t);
  if (!chain.Primary()) return nullptr;
  const FittedText fitted = RenderFittedText(chain, t.text, px, wrap, boxH, t.align);
  if (mayWait && awaitingFace_) {
    if (fitted.surface) SDL_FreeSurface(fitted.surface);
    return nullptr;
  }
  if (!fitted.surface) {
    LogOnce("cannot draw text \"" + t.text + "\": " + TTF_GetError());
    return nullptr;
  }
  ++stats_.textRenders;
  return fitted.surface;
}

}  // namespace engine::sdl
