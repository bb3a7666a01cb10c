#pragma once
// Lays a text out in its box the way a reader of its language expects: lines broken at spaces
// (and between ideographs, and at zero-width spaces that translators put between Thai words),
// right-to-left scripts ordered right to left with numbers and Latin words kept left to right
// inside them, and the size brought down until the text fits, so nothing is ever cut off.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui.hpp"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

/// A stretch of one line drawn with one direction (and one font).
struct TextRun {
  std::u32string text;
  bool rtl = false;
};

/// Whether the text's first letter belongs to a script written right to left.
bool IsRightToLeftText(std::string_view utf8);
/// The runs of one line (no line breaks in it) in the order they appear on screen, left first.
std::vector<TextRun> VisualRuns(std::u32string_view line);
/// Where a line may break: indices i such that a line may end before line[i].
std::vector<std::size_t> BreakPoints(std::u32string_view paragraph);

std::u32string FromUtf8(std::string_view s);
std::string ToUtf8(std::u32string_view s);

struct FittedText {
  SDL_Surface* surface = nullptr;  ///< white on transparent; owned by the caller
  int px = 0;                      ///< the size it was drawn at (at most the size asked for)
  int lines = 0;
};

/// The fonts one text is drawn with, asked in order for each character: the first that has it
/// draws it. A font is opened only when a character gets that far down the list. A bitmap font
/// (the colour emoji's single strike) is scaled to the line instead of being sized.
class FontChain {
 public:
  struct Entry {
    std::function<TTF_Font*()> open;  ///< null when the font cannot be had
    bool bitmap = false;
  };
  /// `missing` hears every character no font of the chain has (each time it is laid).
  explicit FontChain(std::vector<Entry> entries, std::function<void(char32_t)> missing = {});
  /// Sizes every outline font of the chain, now and when it opens later.
  void SetSize(int px);
  /// Where the owner of the chain's fonts keeps the size each is set to, for as long as they are
  /// open: sizing a font drops the glyphs it has loaded, so one already at the size is left as it
  /// is. None: every font is sized each time.
  void KeepSizesIn(std::unordered_map<const TTF_Font*, int>* sizes) { sizes_ = sizes; }
  /// The first font that opens; null when none does.
  TTF_Font* Primary();
  /// The first font that has `c`; null when none has it.
  TTF_Font* For(char32_t c);
  bool IsBitmap(const TTF_Font* f) const;
  /// What a bitmap font's pixels are multiplied by to stand as tall as the primary's letters.
  float Scale(TTF_Font* f);
  void Missing(char32_t c) {
    if (missing_) missing_(c);
  }

 private:
  TTF_Font* At(std::size_t i);
  std::vector<Entry> entries_;
  std::vector<TTF_Font*> fonts_;
  std::vector<bool> tried_;
  void Size(TTF_Font* f, int px);
  std::function<void(char32_t)> missing_;
  std::unordered_map<const TTF_Font*, int>* sizes_ = nullptr;
  int px_ = 0;
};

/// Characters that are never looked up in a font of their own: joiners, direction marks,
/// variation selectors; they go with the character before them.
bool IsIgnorable(char32_t c);

/// Draws `utf8` with `chain` at `px` or smaller, broken into lines no wider than `boxW`, shrunk
/// until the lines fit `boxW` and (for more than one line) `boxH`. The fonts' sizes are changed.
FittedText RenderFittedText(FontChain& chain, std::string_view utf8, int px, int boxW, int boxH, TextAlign align);

/// Draws `utf8` in `primary` (characters it lacks in `fallback`) at `px` or smaller, broken into
/// lines no wider than `boxW`, shrunk until the lines fit `boxW` and (for more than one line)
/// `boxH`. The fonts' sizes are changed.
FittedText RenderFittedText(TTF_Font* primary, TTF_Font* fallback, std::string_view utf8, int px, int boxW, int boxH,
                            TextAlign align);

}  // namespace engine::sdl
