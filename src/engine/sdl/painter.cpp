#include "engine/sdl/painter.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

constexpr int kMaxTextureSide = 4096;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - tail.size(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

int Side(float v) { return std::clamp(static_cast<int>(std::lround(v)), 1, kMaxTextureSide); }

const char* FirstExisting(const char* const* list, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(list[i], ec)) return list[i];
  }
  return nullptr;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot)
    : Painter(renderer, std::move(assetsRoot), Options{}) {}

Painter::Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot, Options options)
    : renderer_(renderer), root_(std::move(assetsRoot)), options_(options) {}

Painter::~Painter() {
  Reset();
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (emoji_) TTF_CloseFont(emoji_);
}

void Painter::Reset() {
  for (auto& [key, fam] : cache_)
    for (auto& [size, t] : fam.sizes) SDL_DestroyTexture(t.tex);
  cache_.clear();
  askedPrev_.clear();
  askedNow_.clear();
}

std::size_t Painter::textureCount() const {
  std::size_t n = 0;
  for (auto& [key, fam] : cache_) n += fam.sizes.size();
  return n;
}

void Painter::LogOnce(const std::string& what) {
  if (logged_.insert(what).second) Log(what);
}

void Painter::Draw(const std::vector<DrawItem>& items, const Viewport& vp) {
  ++drawSerial_;
  now_ = SDL_GetTicks();
  wantsRedraw_ = false;
  askedPrev_.swap(askedNow_);
  askedNow_.clear();

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect canvas{vp.left, vp.top, vp.width, vp.height};
  SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
  SDL_RenderFillRect(renderer_, &canvas);
  // What lies beyond the canvas (a list scrolled away, a card flying in) stays off the bars.
  SDL_RenderSetClipRect(renderer_, &canvas);
  for (const DrawItem& d : items) {
    if (d.kind == DrawItem::Kind::Image)
      DrawImage(d, vp);
    else if (d.text)
      DrawText(d, vp);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  Evict();
}

template <class Make>
const Painter::Tex* Painter::Get(const std::string& family, Size size, Make&& make) {
  Family& fam = cache_[family];
  fam.lastDraw = drawSerial_;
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
  if (!fam.sizes.empty() && !askedBefore) {
    // A size seen for the first time is most often a frame of a scale tween: draw the nearest
    // texture we have, scaled, and rasterise only once the size holds for a second draw.
    auto pick = fam.sizes.end();
    for (auto it = fam.sizes.begin(); it != fam.sizes.end(); ++it) {
      if (it->first.first >= size.first) {
        pick = it;
        break;
      }
    }
    if (pick == fam.sizes.end()) pick = std::prev(fam.sizes.end());
    wantsRedraw_ = true;
    return touch(pick->second);
  }

  SDL_Surface* s = make();
  if (!s) return nullptr;
  Tex t;
  t.w = s->w;
  t.h = s->h;
  t.px = size.first;
  t.tex = Upload(s);
  if (!t.tex) return nullptr;
  return touch(fam.sizes.emplace(size, t).first->second);
}

SDL_Texture* Painter::Upload(SDL_Surface* s) {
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

void Painter::Evict() {
  for (auto fit = cache_.begin(); fit != cache_.end();) {
    Family& fam = fit->second;
    const bool drawnNow = fam.lastDraw == drawSerial_;
    for (auto it = fam.sizes.begin(); it != fam.sizes.end();) {
      const Tex& t = it->second;
      const std::uint32_t idle = now_ - t.lastTicks;
      const bool gone = t.lastDraw != drawSerial_ &&
                        ((drawnNow && idle >= options_.supersededMs) || idle >= options_.unusedMs);
      if (gone) {
        SDL_DestroyTexture(t.tex);
        it = fam.sizes.erase(it);
      } else {
        ++it;
      }
    }
    fit = fam.sizes.empty() ? cache_.erase(fit) : std::next(fit);
  }
}

void Painter::DrawImage(const DrawItem& d, const Viewport& vp) {
  const PixelRect pr = vp.ToPixels(d.rect);
  if (pr.w <= 0 || pr.h <= 0) return;
  const float fill = std::clamp(d.fill, 0.0f, 1.0f);
  if (!d.sprite || d.sprite->path.empty()) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Channel(d.color.r), Channel(d.color.g), Channel(d.color.b), Channel(d.color.a));
    const SDL_FRect r{pr.x, pr.y, pr.w * fill, pr.h};
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }

  const std::string& path = d.sprite->path;
  const Tex* t = nullptr;
  bool keepAspect = false;
  if (path.rfind("emoji:", 0) == 0) {
    t = Get(path, {0, 0}, [&] { return RenderEmoji(path.substr(6)); });
    keepAspect = true;
  } else if (EndsWithNoCase(path, ".svg")) {
    const int w = Side(pr.w), h = Side(pr.h);
    t = Get(path, {w, h}, [&] { return RenderSvg(path, w, h); });
  } else {
    t = Get(path, {0, 0}, [&] { return LoadImageFile(path); });
  }
  if (!t || t->w <= 0 || t->h <= 0) return;

  SDL_FRect dst{pr.x, pr.y, pr.w, pr.h};
  if (keepAspect) {
    const float k = std::min(pr.w / t->w, pr.h / t->h);
    dst.w = t->w * k;
    dst.h = t->h * k;
    dst.x = pr.x + (pr.w - dst.w) * 0.5f;
    dst.y = pr.y + (pr.h - dst.h) * 0.5f;
  }
  SDL_Rect src{0, 0, t->w, t->h};
  if (fill < 1.0f) {
    src.w = static_cast<int>(std::lround(t->w * fill));
    if (src.w <= 0) return;
    dst.w *= fill;
  }
  SDL_SetTextureColorMod(t->tex, Channel(d.color.r), Channel(d.color.g), Channel(d.color.b));
  SDL_SetTextureAlphaMod(t->tex, Channel(d.color.a));
  SDL_RenderCopyF(renderer_, t->tex, &src, &dst);
}

void Painter::DrawText(const DrawItem& d, const Viewport& vp) {
  const Text& text = *d.text;
  const PixelRect pr = vp.ToPixels(d.rect);
  const int px = static_cast<int>(std::lround(text.fontSize * vp.scale));
  if (px < 1 || pr.w <= 0) return;
  const int wrap = Side(pr.w);
  std::string family = "text\x1f" + text.font;
  family += text.bold ? "\x1f" "b" : "\x1f" "r";
  family += static_cast<char>('0' + static_cast<int>(text.align));
  family += '\x1f';
  family += text.text;
  const Tex* t = Get(family, {px, wrap}, [&] { return RenderText(text, px, wrap); });
  if (!t || t->px <= 0) return;

  // A stand-in rendered at another size is scaled to the wanted one.
  const float k = static_cast<float>(px) / t->px;
  SDL_FRect dst{pr.x, pr.y + (pr.h - t->h * k) * 0.5f, t->w * k, t->h * k};
  if (text.align == TextAlign::Center)
    dst.x = pr.x + (pr.w - dst.w) * 0.5f;
  else if (text.align == TextAlign::Right)
    dst.x = pr.x + pr.w - dst.w;
  SDL_SetTextureColorMod(t->tex, Channel(d.color.r), Channel(d.color.g), Channel(d.color.b));
  SDL_SetTextureAlphaMod(t->tex, Channel(d.color.a));
  SDL_RenderCopyF(renderer_, t->tex, nullptr, &dst);
}

const std::string* Painter::FileBytes(const std::string& path) {
  if (auto it = files_.find(path); it != files_.end()) return it->second.empty() ? nullptr : &it->second;
  std::ifstream in(root_ / path, std::ios::binary);
  std::ostringstream buf;
  if (in) buf << in.rdbuf();
  auto& bytes = files_[path] = buf.str();
  if (bytes.empty()) {
    LogOnce("sprite not found: " + path);
    return nullptr;
  }
  return &bytes;
}

SDL_Surface* Painter::RenderSvg(const std::string& path, int w, int h) {
  if (broken_.count(path)) return nullptr;
  const std::string* bytes = FileBytes(path);
  if (!bytes) return nullptr;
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

SDL_Surface* Painter::RenderEmoji(const std::string& utf8) {
  if (!emojiTried_) {
    emojiTried_ = true;
    emoji_ = TTF_OpenFont(kEmojiFont, kEmojiStrike);
    if (!emoji_) LogOnce(std::string("no emoji font: ") + TTF_GetError());
  }
  if (!emoji_ || utf8.empty() || broken_.count("emoji:" + utf8)) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) {
    broken_.insert("emoji:" + utf8);
    LogOnce("cannot draw emoji " + utf8 + ": " + TTF_GetError());
    return nullptr;
  }
  ++stats_.emojiRenders;
  return s;
}

TTF_Font* Painter::Font(const std::string& font, bool bold) {
  const std::string key = font + (bold ? "\x1f" "b" : "\x1f" "r");
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (!font.empty()) {
    f = TTF_OpenFont((root_ / font).string().c_str(), 32);
    if (f && bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (!f) LogOnce("font not found: " + font + ", using the default font");
  }
  if (!f) {
    const char* file = bold ? FirstExisting(kDefaultBoldFonts, std::size(kDefaultBoldFonts)) : nullptr;
    const bool synthetic = bold && !file;
    if (!file) file = FirstExisting(kDefaultFonts, std::size(kDefaultFonts));
    if (file) f = TTF_OpenFont(file, 32);
    if (f && synthetic) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (!f) LogOnce("no default font found: texts are not drawn");
  }
  fonts_[key] = f;
  return f;
}

SDL_Surface* Painter::RenderText(const Text& t, int px, int wrap) {
  TTF_Font* font = Font(t.font, t.bold);
  if (!font) return nullptr;
  TTF_SetFontSize(font, px);
  TTF_SetFontWrappedAlign(font, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                 static_cast<Uint32>(wrap));
  if (!s) {
    LogOnce("cannot draw text \"" + t.text + "\": " + TTF_GetError());
    return nullptr;
  }
  ++stats_.textRenders;
  return s;
}

}  // namespace engine::sdl
