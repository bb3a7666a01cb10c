#pragma once
// Lays a text out in its box the way a reader of its language expects: lines broken at spaces
// (and between ideographs, and at zero-width spaces that translators put between Thai words),
// right-to-left scripts ordered right to left with numbers and Latin words kept left to right
// inside them, and the size brought down until the text fits, so nothing is ever cut off.
#include <cstdint>
#include <string>
#include <string_view>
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

/// Draws `utf8` in `primary` (characters it lacks in `fallback`) at `px` or smaller, broken into
/// lines no wider than `boxW`, shrunk until the lines fit `boxW` and (for more than one line)
/// `boxH`. The fonts' sizes are changed.
FittedText RenderFittedText(TTF_Font* primary, TTF_Font* fallback, std::string_view utf8, int px, int boxW, int boxH,
                            TextAlign align);

}  // namespace engine::sdl
