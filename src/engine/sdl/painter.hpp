#pragma once
// Draws the engine's draw list with an SDL renderer. Every picture becomes a texture once:
// SVG art is rasterised at the size it takes on screen (so it stays sharp when the window is
// resized), PNGs are loaded once, emoji come from the colour emoji font and are scaled, texts are
// rendered white once and tinted on the way to the screen. Every texture is made at the pixel
// size it is drawn at, so drawing is a plain copy (the software renderer scales slowly), and
// opaque ones are copied without blending. Textures nobody drew for a while are let go.
// Texts of digits and a few signs (the clock, the score) are laid from a cache of single glyphs,
// so a clock that ticks renders nothing new once each digit has been seen.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render.hpp"
#include "engine/sdl/text_layout.hpp"
#include "engine/sdl/viewport.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {


/// Colours of the frame around the canvas and of the canvas under the scene (0-255 RGB).
struct Rgb {
  std::uint8_t r, g, b;
};
inline constexpr Rgb kLetterboxColor{38, 27, 22};
inline constexpr Rgb kCanvasColor{18, 13, 11};

/// Default fonts looked up on the system, regular and bold.
inline constexpr const char* kDefaultFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
};
inline constexpr const char* kDefaultBoldFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
};
/// The file of a font resource ("fonts/NotoSans-Regular.ttf"): the game's own assets first, else
/// the same name in the system's font packages' folders (the game ships no fonts of its own).
std::filesystem::path FontFile(const std::filesystem::path& assetsRoot, const std::string& file);
inline constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
/// The emoji font is a bitmap font with a single strike at this size.
inline constexpr int kEmojiStrike = 109;

/// The scripts whose faces this machine lacks (their font packages are only recommended), as one
/// log line, and whether `language` is written in one of them; an empty line when all are there.
/// The faces are looked for as FontFile does, the system's part in `systemDirs` (empty: the font
/// packages' folders).
struct MissingScripts {
  std::string line;
  bool languageNeedsOne = false;
};
MissingScripts FindMissingScripts(const std::filesystem::path& assetsRoot, std::string_view language,
                                  const std::vector<std::filesystem::path>& systemDirs = {});

/// The packaged face (a resource under the assets) of a language's texts, by its English name;
/// Latin, Greek and Cyrillic share one.
std::string LanguageFace(std::string_view language);

class Painter {
 public:
  struct Options {
    /// A texture of a picture drawn at another size this frame goes after this long unused.
    std::uint32_t supersededMs = 1000;
    /// Any other texture goes after this long unused: longer than a ticking clock takes to show
    /// each digit again (10 s), so its glyphs are drawn once, not every second.
    std::uint32_t unusedMs = 15000;
    /// An emoji glyph (the source its sizes are scaled from) goes after this long unused.
    std::uint32_t glyphMs = 1000;
    /// New pictures one draw makes stop once they took this long (0: no limit): the others are
    /// put off to the next draws, so a screen full of new art does not hold one frame long.
    double makeBudgetMs = 0;
  };
  /// Counts of the expensive work done so far (tests watch the caches with these).
  struct Stats {
    int svgRenders = 0;
    int imageLoads = 0;
    int emojiRenders = 0;  ///< glyphs from the font
    int emojiScales = 0;   ///< glyphs scaled to a size on screen
    int textRenders = 0;
  };

  /// TTF_Init must have run; the painter does not own the renderer.
  Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot);
  Painter(SDL_Renderer* renderer, std::filesystem::path assetsRoot, Options options);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Clears the window, paints the bars and the canvas, then the items in order. Does not present.
  void Draw(const std::vector<DrawItem>& items, const Viewport& vp);
  /// For targets that keep their pixels between frames (the software renderer): repaints only
  /// the pixels of the items that changed since the last draw, or everything when the list or
  /// the view changed shape. False when nothing needed painting.
  bool DrawChanges(const std::vector<DrawItem>& items, const Viewport& vp);
  /// The pixels the last draw changed (empty when it changed none): what a front end that keeps
  /// the window's pixels needs to send.
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
  };
  const Box& changed() const { return changed_; }
  /// True when the last draw used a stand-in texture at the wrong size (a picture still being
  /// scaled, or the window just resized); drawing once more when nothing moves makes it sharp.
  bool wantsRedraw() const { return wantsRedraw_; }
  /// True when the last draw put new pictures off (its time for making them was spent): the
  /// next draw should come at once.
  bool deferred() const { return deferred_; }
  /// Lets go what has been unused long enough, as a draw does; for a still screen that draws
  /// nothing for a long time.
  void Sweep();
  /// Drops every texture (the renderer lost them, or the caller is about to destroy it).
  void Reset();

  /// The language of the game's texts (an English name such as "Japanese"): texts without a
  /// font of their own are drawn in its face, and ideographs of texts whose language is not
  /// known in its CJK face. True when it changed (every text is made again).
  bool SetLanguage(std::string_view language);
  /// True when full faces have taken their subsets' place since the last call (every face is
  /// opened again and every text and emoji made anew), or a face's fetch failed (the texts that
  /// waited for it are drawn without it).
  bool TakeNewFaces();

  const Stats& stats() const { return stats_; }
  std::size_t textureCount() const;
  /// Emoji glyphs held to scale sizes from, and whether the emoji font is open for them.
  std::size_t glyphCount() const { return glyphs_.size(); }
  bool emojiFontOpen() const { return emoji_ != nullptr; }

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int px = 0;  ///< texts: the pixel size it was rendered at
    bool opaque = false;
    std::uint64_t lastDraw = 0;
    std::uint32_t lastTicks = 0;
  };
  /// One picture (a path, or a text with its font and layout) in the sizes it is wanted at.
  struct Family {
    std::map<std::pair<int, int>, Tex> sizes;
    std::uint64_t lastDraw = 0;
  };
  using Size = std::pair<int, int>;

  /// Where and with what texture an item lands on screen.
  /// One glyph of a text laid from single glyphs, `dx` pixels right of the text's left edge
  /// (a space has no texture, only its advance).
  struct Glyph {
    Tex* tex = nullptr;
    Family* fam = nullptr;
    int dx = 0;
  };
  struct Placed {
    std::uint64_t hash = 0;   ///< what the item shows
    Tex* tex = nullptr;  ///< null: a plain rectangle (when `plain`) or nothing
    Family* fam = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Glyph> glyphs;  ///< a text laid glyph by glyph (then `tex` is the first one's)
    bool plain = false;
    bool standIn = false;  ///< drawn with a texture of another size for now
    int sx = 0, sy = 0, sw = 0, sh = 0;  ///< source rectangle
    int x = 0, y = 0, w = 0, h = 0;      ///< destination in pixels
    bool clipped = false;                ///< drawn only inside `clip` (pixels)
    int cx = 0, cy = 0, cw = 0, ch = 0;
    bool visible() const { return w > 0 && h > 0 && (plain || tex); }
  };
  void BeginDraw();
  Placed Place(const DrawItem& d, const Viewport& vp);
  Placed PlaceImage(const DrawItem& d, const Viewport& vp);
  Placed PlaceText(const DrawItem& d, const Viewport& vp);
  /// Lays a short text of digits from single glyphs at `px`; false when it cannot (a glyph that
  /// does not render, or a text too wide for its box, which the full layout must shrink).
  bool PlaceGlyphs(const Text& text, int px, int wrap, Placed& p);
  /// Where every item goes; an item that shows what it showed in the last draw, in the same
  /// view, keeps its place and textures without being looked up again.
  std::vector<Placed> PlaceAll(const std::vector<DrawItem>& items, const Viewport& vp, bool sameView);
  /// What of an item the last draw saw besides its place: its colour.
  struct ShownItem {
    Color color;
    DrawItem::Kind kind = DrawItem::Kind::Image;
  };
  void KeepItems(const std::vector<DrawItem>& items);
  /// True when `b` (showing `d`) puts the very pixels on screen that `a` (showing `was`) did.
  static bool SameLook(const Placed& a, const Placed& b, const ShownItem& was, const DrawItem& d);
  /// Marks a kept place's textures as drawn now, as a look-up would.
  void Touch(Placed& p);
  void Paint(const Placed& p, const DrawItem& d);
  void PaintItem(const Placed& p, const DrawItem& d);
  void Background(const Viewport& vp);
  /// The texture of `family` at `size`, made by `make` when missing; a stand-in of another size
  /// when this size was not asked for in the previous draw too (so animations do not rasterise
  /// every frame), unless `standIns` is off. Null when it cannot be made. Sets lastFamily_ and
  /// lastStandIn_.
  template <class Make>
  Tex* Get(const std::string& family, Size size, Make&& make, bool standIns = true);
  SDL_Texture* Upload(SDL_Surface* s, bool& opaque);
  /// True when this draw's time for new pictures is spent.
  bool OutOfTime() const;
  /// Marks the item being placed as put off to the next draw.
  void PutOff();
  void Evict();

  SDL_Surface* RenderSvg(const std::string& path, int w, int h);
  SDL_Surface* LoadImageFile(const std::string& path);
  SDL_Surface* BitmapSurface(const Bitmap& bitmap);
  /// The emoji as the font draws it (kept while sizes are scaled from it, about a second).
  SDL_Surface* EmojiGlyph(const std::string& utf8);
  /// The glyph's size, known without keeping the glyph; 0 x 0 when it cannot be drawn.
  Size EmojiSize(const std::string& utf8);
  SDL_Surface* ScaleGlyph(SDL_Surface* glyph, int w, int h);
  /// The text fitted to a box of `wrap` x `boxH` pixels: wrapped, and shrunk when it must be.
  /// With `mayWait`, null when a face one of its letters needs is on its way (`awaitingFace_`).
  SDL_Surface* RenderText(const Text& t, int px, int wrap, int boxH, bool mayWait);
  /// A text's font: the resource, or the default font (said once) when it cannot be opened.
  TTF_Font* Font(const std::string& font, bool bold);
  /// A font resource ("" for the system's default); null when it cannot be opened.
  TTF_Font* Face(const std::string& font, bool bold);
  /// Every font a text may be drawn with, in the order they are asked for a character: the
  /// text's own (or the language's) face, the packaged faces of the other scripts, the colour
  /// emoji, then the system's default font.
  FontChain ChainFor(const Text& t);
  /// The colour emoji font for letters of a text (apart from the one the pictures use, which is
  /// let go when no picture needs it).
  TTF_Font* TextEmojiFont();
  /// How far a character moves the pen in a text's font at `px` (spaces draw nothing).
  int Advance(const Text& t, char32_t c, int px);
  const std::string* FileBytes(const std::string& path);
  void LogOnce(const std::string& what);

  SDL_Renderer* renderer_;
  std::filesystem::path root_;
  Options options_;
  Stats stats_;
  std::unordered_map<std::string, Family> cache_;
  std::set<std::string> askedPrev_, askedNow_;
  std::unordered_map<std::string, std::string> files_;  // SVG sources, read once
  std::map<std::string, TTF_Font*> faces_;
  /// The size each open face is set to (FontChain::KeepSizesIn).
  std::unordered_map<const TTF_Font*, int> fontSizes_;
  TTF_Font* emoji_ = nullptr;
  struct EmojiGlyphSurface {
    SDL_Surface* surface = nullptr;
    std::uint32_t used = 0;  ///< ticks it was last scaled from
  };
  std::map<std::string, EmojiGlyphSurface> glyphs_;
  std::map<std::string, Size> glyphSizes_;  // kept when the glyph itself is let go
  bool emojiTried_ = false;
  TTF_Font* textEmoji_ = nullptr;
  bool textEmojiTried_ = false;
  std::string language_ = "English";
  unsigned facesSeen_ = 0;  // replacements of subset faces already taken
  unsigned failedSeen_ = 0;  // failed fetches of faces already taken
  bool awaitingFace_ = false;  // the text being laid has a letter whose face is on its way
  std::map<std::string, std::uint32_t> held_;  // texts waiting for a face, since when (ticks)
  std::set<std::string> logged_;
  std::set<std::string> broken_;  // pictures that failed once are not tried every frame
  std::uint64_t drawSerial_ = 0;
  std::uint32_t now_ = 0;
  bool wantsRedraw_ = false;
  bool deferred_ = false;
  double makingMs_ = 0;  // spent making new pictures in this draw
  Family* lastFamily_ = nullptr;
  bool lastStandIn_ = false;
  std::set<std::string> noGlyph_;
  std::map<std::string, int> advances_;  // of spaces in glyph-laid texts, by font and size  // glyphs that did not render: their texts take the full layout
  Box changed_;
  std::vector<Placed> shown_;  // what the last draw put where
  std::vector<ShownItem> shownItems_;
  std::optional<Viewport> shownView_;
};

}  // namespace engine::sdl
