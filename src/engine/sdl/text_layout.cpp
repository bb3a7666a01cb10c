/*
 * Turns UTF-8 text into one SDL surface of white glyphs, shrinking the font size until the wrapped
 * text fits a box. The text is decoded, cut into paragraphs and wrapped at allowed breaks; each
 * line is then ordered by direction and split by font. The same line-laying step measures during
 * wrapping and yields the final pieces to draw. Widths depend on the size held by the font chain,
 * so that size must be set before anything is measured. Fonts also keep the last direction and
 * script given to them, so both are set again before each measuring or drawing call.
 */
#include "engine/sdl/text_layout.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

constexpr char32_t kZeroWidthSpace = 0x200B;

bool IsArabicDigit(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }
bool IsDigit(char32_t c) { return (c >= '0' && c <= '9') || IsArabicDigit(c); }
bool IsRtl(char32_t c) {
  // Arabic digits lie inside the first range below but run left to right, so they are ruled out
  // before it is tested.
  if (IsArabicDigit(c)) return false;
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool IsNeutral(char32_t c) {
  // Every ASCII character that is not a letter or digit is neutral, control characters and spaces
  // included. Letters of scripts not named here fall through as not neutral, and Levels then
  // treats them as left to right.
  if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
  return (c >= 0x2000 && c <= 0x206F) || c == 0x00A0 || (c >= 0x00A1 && c <= 0x00BF && c != 0x00AA && c != 0x00B5 && c != 0x00BA) ||
         c == 0x00D7 || c == 0x00F7 || (c >= 0x3000 && c <= 0x3003) || (c >= 0xFF01 && c <= 0xFF0F);
}
// Includes the no-break space: it is trimmed at a line end and takes its neighbour's font like any
// space, though BreakPoints does not break after it.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == kZeroWidthSpace || c == 0x3000; }
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kList =
      U"、。，．：；！？）」』】〕〉》ー…・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々),.:;!?%]}";
  return kList.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kList = U"（「『【〔〈《([{";
  return kList.find(c) != std::u32string_view::npos;
}

/// The ISO 15924 script of a run, from its first letter, for the shaper.
const char* ScriptOf(std::u32string_view run) {
  // The first character that is neither neutral nor a digit decides, so "12 abc" gives Latn. The
  // narrow ranges must be tested before the wide ones: IsRtl also covers Hebrew, and IsCjk also
  // covers kana and Hangul.
  for (char32_t c : run) {
    if (IsNeutral(c) || IsDigit(c)) continue;
    if (c >= 0x0590 && c <= 0x05FF) return "Hebr";
    if (IsRtl(c)) return "Arab";
    if (c >= 0x0E00 && c <= 0x0E7F) return "Thai";
    if (c >= 0x0370 && c <= 0x03FF) return "Grek";
    if (c >= 0x0400 && c <= 0x052F) return "Cyrl";
    if (c >= 0x3040 && c <= 0x309F) return "Hira";
    if (c >= 0x30A0 && c <= 0x30FF) return "Kana";
    if (c >= 0xAC00 && c <= 0xD7AF) return "Hang";
    if (IsCjk(c)) return "Hani";
    return "Latn";
  }
  // No letter at all: Zyyy is the ISO code for undetermined script.
  return "Zyyy";
}

/// Bidirectional levels of one line: even left to right, odd right to left.
std::vector<int> Levels(std::u32string_view line, bool baseRtl) {
  // A reduced bidi algorithm: each character gets one of four kinds, then the passes below, whose
  // order matters, rewrite Num and N from their surroundings. Separators must join their number
  // before neutrals are resolved, or "12:30" could be split into two numbers and reordered.
  enum Kind { L, R, Num, N };
  const std::size_t n = line.size();
  std::vector<Kind> k(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = line[i];
    k[i] = IsRtl(c) ? R : IsDigit(c) ? Num : IsNeutral(c) ? N : L;
  }
  // A separator between two digits belongs to the number ("1,200", "12:30").
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (k[i] == N && k[i - 1] == Num && k[i + 1] == Num &&
        std::u32string_view(U",.:/").find(line[i]) != std::u32string_view::npos)
      k[i] = Num;
  // A number after a left-to-right letter is part of that text.
  Kind strong = baseRtl ? R : L;
  // The scan carries the direction of the last letter, beginning with the line's own. In a
  // left-to-right line the 5 of "5 x" becomes L, while a 5 after Hebrew letters stays Num and gets
  // its own level below.
  for (std::size_t i = 0; i < n; ++i) {
    if (k[i] == L || k[i] == R) strong = k[i];
    else if (k[i] == Num && strong == L) k[i] = L;
  }
  // Neutrals take the direction of the text on both sides when it agrees (numbers count as
  // right to left there), else the line's.
  auto dirOf = [](Kind x) { return x == L ? L : R; };
  for (std::size_t i = 0; i < n;) {
    if (k[i] != N) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && k[j] == N) ++j;
    // The ends of the line count as text in the line's direction, so punctuation closing a
    // right-to-left line stays on its left even after a Latin word.
    const Kind before = i == 0 ? (baseRtl ? R : L) : dirOf(k[i - 1]);
    const Kind after = j == n ? (baseRtl ? R : L) : dirOf(k[j]);
    const Kind resolved = before == after ? before : (baseRtl ? R : L);
    for (std::size_t m = i; m < j; ++m) k[m] = resolved;
    i = j;
  }
  std::vector<int> level(n);
  for (std::size_t i = 0; i < n; ++i) {
    // No N is left by now. In a left-to-right line a remaining Num follows right-to-left letters:
    // level 2 lets it move with them as a block while its digits keep their order. In a
    // right-to-left line, Latin text and numbers are both one level inside the line, hence 2.
    if (!baseRtl) level[i] = k[i] == L ? 0 : k[i] == R ? 1 : 2;
    else level[i] = k[i] == R ? 1 : 2;
  }
  return level;
}

// A stretch with one font and one direction. The text stays in reading order even when `rtl` is
// set; `w` is in final pixels, with a bitmap font's scale already applied.
struct Piece {
  std::u32string text;
  bool rtl = false;
  TTF_Font* font = nullptr;
  int w = 0;
};

struct Line {
  std::vector<Piece> pieces;
  int w = 0;
};

std::string Utf8(std::u32string_view s) { return ToUtf8(s); }

// Direction and script are state of the font, which several runs share. Measuring and drawing must
// both set them, or a piece could be shaped differently from the width reserved for it.
void Configure(TTF_Font* f, bool rtl, const char* script) {
  TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(f, script);
}

int Width(FontChain& chain, TTF_Font* f, std::u32string_view text, bool rtl) {
  if (text.empty() || !f) return 0;
  Configure(f, rtl, ScriptOf(text));
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, Utf8(text).c_str(), &w, &h) != 0) return 0;
  // A bitmap font is measured at its strike size: 136 pixels at a scale of 0.25 take up 34 on the
  // line.
  if (chain.IsBitmap(f)) w = static_cast<int>(std::lround(w * chain.Scale(f)));
  return w;
}

/// Marks that sit on the letter before them: they stay in its font when it has them.
bool IsMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05C7) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0E31 ||
         (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0x3099 && c <= 0x309A);
}

/// The pieces of one line on screen, left first: runs by direction, split where the font changes.
Line LayLine(std::u32string_view text, FontChain& chain, bool measure) {
  Line line;
  TTF_Font* primary = chain.Primary();
  for (TextRun& run : VisualRuns(text)) {
    std::vector<Piece> pieces;
    for (char32_t c : run.text) {
      // A zero-width space only marks a possible break, so it is neither drawn nor looked up in a
      // font.
      if (c == kZeroWidthSpace) continue;
      TTF_Font* f = primary;
      // Spaces and ignorable characters keep the font before them, so that they do not split a run
      // into extra pieces; at the start of a run they take the primary font.
      if ((IsSpace(c) || IsIgnorable(c)) && !pieces.empty()) {
        f = pieces.back().font;
      } else if (!IsSpace(c) && !IsIgnorable(c)) {
        TTF_Font* prev = pieces.empty() ? nullptr : pieces.back().font;
        // A mark must be shaped together with its letter, so the letter's font is preferred even
        // if one earlier in the chain has the mark too.
        if (IsMark(c) && prev && TTF_GlyphIsProvided32(prev, c)) {
          f = prev;
        } else if (TTF_Font* has = chain.For(c)) {
          f = has;
        } else {
          // With no font for the character, `f` stays the primary, which draws whatever it has for
          // an unknown glyph.
          chain.Missing(c);
        }
      }
      if (pieces.empty() || pieces.back().font != f) pieces.push_back({{}, run.rtl, f, 0});
      pieces.back().text += c;
    }
    // The pieces were collected in reading order, and the first one read belongs on the right.
    if (run.rtl) std::reverse(pieces.begin(), pieces.end());
    for (Piece& p : pieces) {
      if (measure) p.w = Width(chain, p.font, p.text, p.rtl);
      line.w += p.w;
      line.pieces.push_back(std::move(p));
    }
  }
  return line;
}

std::u32string_view TrimEnd(std::u32string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

/// Lines of one paragraph no wider than `boxW` where the breaks allow.
std::vector<std::u32string> Wrap(std::u32string_view para, int boxW, FontChain& chain) {
  std::vector<std::u32string> out;
  // An empty paragraph has width 0 and gives one empty line, which is how blank lines in the text
  // survive.
  if (LayLine(TrimEnd(para), chain, true).w <= boxW) {
    out.emplace_back(TrimEnd(para));
    return out;
  }
  std::vector<std::size_t> breaks = BreakPoints(para);
  // The paragraph's end counts as a last break, so the final words are measured too.
  breaks.push_back(para.size());
  std::size_t start = 0, lastFit = 0;
  for (std::size_t b : breaks) {
    const std::u32string_view candidate = TrimEnd(para.substr(start, b - start));
    // Greedy filling: `lastFit` is the last break accepted for the current line. For "aa bb cc"
    // the breaks are 3, 6 and 8; if only "aa bb" fits, the test fails at 8, "aa bb" is stored and
    // "cc" starts at 6. The first stretch of a line is accepted unmeasured, since there is no
    // earlier break to fall back on, so one long word can exceed `boxW`; RenderFittedText sees
    // that and shrinks the size.
    if (lastFit > start && LayLine(candidate, chain, true).w > boxW) {
      out.emplace_back(TrimEnd(para.substr(start, lastFit - start)));
      start = lastFit;
      // The spaces a line was broken at do not start the next one.
      while (start < para.size() && IsSpace(para[start])) ++start;
    }
    lastFit = b;
  }
  if (start < para.size() || out.empty()) out.emplace_back(TrimEnd(para.substr(start)));
  return out;
}

/// A bitmap font's piece, scaled to `scale` of its strike.
SDL_Surface* ScaledPiece(SDL_Surface* s, float scale) {
  // A side that rounds to 0 is kept at one pixel. The input surface stays the caller's to free.
  const int w = std::max(1, static_cast<int>(std::lround(s->w * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(s->h * scale)));
  // SDL_SoftStretchLinear needs both surfaces in the same 32-bit format.
  SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (src && out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) != 0) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  if (src) SDL_FreeSurface(src);
  return out;
}

std::vector<std::u32string> Paragraphs(std::u32string_view text) {
  std::vector<std::u32string> out;
  std::size_t start = 0;
  // Runs one step past the end so that the last paragraph is closed as well: "a\n" gives "a" and
  // an empty one, and empty text gives one empty paragraph.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::u32string FromUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length; 0 marks a byte that cannot start a sequence. Such a byte, or
    // a sequence cut off by the end of the text, becomes U+FFFD and decoding goes on at the next
    // byte.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool good = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto x = static_cast<unsigned char>(s[i + k]);
      if ((x & 0xC0) != 0x80) good = false;
      // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      c = (c << 6) | (x & 0x3F);
    }
    out += good ? c : char32_t(0xFFFD);
    // After a bad sequence only the lead byte is skipped, so the bytes behind it are read afresh:
    // 41 C3 28 decodes to "A", U+FFFD and "(".
    i += good ? len : 1;
  }
  return out;
}

std::string ToUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsRightToLeftText(std::string_view utf8) {
  for (char32_t c : FromUtf8(utf8)) {
    // Neutrals and digits are passed over until a letter decides, so text such as "12:30" has no
    // direction of its own and counts as left to right.
    if (IsRtl(c)) return true;
    if (!IsNeutral(c) && !IsDigit(c)) return false;
  }
  return false;
}

std::vector<TextRun> VisualRuns(std::u32string_view line) {
  std::vector<TextRun> runs;
  if (line.empty()) return runs;
  bool baseRtl = false;
  // The first letter sets the line's direction, by the same rule as IsRightToLeftText but for this
  // line alone.
  for (char32_t c : line) {
    if (IsRtl(c)) {
      baseRtl = true;
      break;
    }
    if (!IsNeutral(c) && !IsDigit(c)) break;
  }
  const std::vector<int> level = Levels(line, baseRtl);
  struct Span {
    std::size_t from, to;
    int level;
  };
  std::vector<Span> spans;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (spans.empty() || spans.back().level != level[i]) spans.push_back({i, i + 1, level[i]});
    else spans.back().to = i + 1;
  }
  // From the highest level down to the lowest odd one, reverse every stretch at that level or above.
  int top = 0, lowestOdd = 99;
  for (const Span& s : spans) {
    top = std::max(top, s.level);
    if (s.level % 2) lowestOdd = std::min(lowestOdd, s.level);
  }
  // Reverses whole spans; the characters within a span stay in reading order for the shaper. With
  // "abc", Hebrew letters and 12, the spans have levels 0, 1 and 2: the pass at 2 moves nothing,
  // the pass at 1 swaps the last two, and the number ends up left of the Hebrew. Without an odd
  // level, `lowestOdd` stays 99 and nothing is reversed.
  for (int lv = top; lv >= lowestOdd && lv >= 1; --lv) {
    for (std::size_t i = 0; i < spans.size();) {
      if (spans[i].level < lv) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < spans.size() && spans[j].level >= lv) ++j;
      std::reverse(spans.begin() + static_cast<std::ptrdiff_t>(i), spans.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  for (const Span& s : spans) runs.push_back({std::u32string(line.substr(s.from, s.to - s.from)), s.level % 2 == 1});
  return runs;
}

std::vector<std::size_t> BreakPoints(std::u32string_view p) {
  std::vector<std::size_t> out;
  for (std::size_t i = 1; i < p.size(); ++i) {
    const char32_t a = p[i - 1], b = p[i];
    // A break comes after a whole stretch of spaces, never inside it, so the spaces end the
    // earlier line, where Wrap trims them.
    if (IsSpace(b)) continue;
    const bool afterSpace = a == ' ' || a == kZeroWidthSpace || a == 0x3000;
    // One ideograph beside any non-space character is enough, unless punctuation forbids it: "日本。"
    // may break before 本 but not before the full stop.
    const bool ideographs = (IsCjk(a) || IsCjk(b)) && !IsSpace(a) && !NoBreakBefore(b) && !NoBreakAfter(a);
    if (afterSpace || ideographs) out.push_back(i);
  }
  return out;
}

// `fonts_` and `tried_` take their length from `entries_`, not from the moved parameter, so
// `entries_` must stay declared before them in the class.
FontChain::FontChain(std::vector<Entry> entries, std::function<void(char32_t)> missing)
    : entries_(std::move(entries)), fonts_(entries_.size(), nullptr), tried_(entries_.size(), false),
      missing_(std::move(missing)) {}

TTF_Font* FontChain::At(std::size_t i) {
  if (!tried_[i]) {
    // Set before opening, so a font that fails to open is not tried again.
    tried_[i] = true;
    fonts_[i] = entries_[i].open ? entries_[i].open() : nullptr;
    // The same font twice in a chain is asked once.
    for (std::size_t k = 0; k < i && fonts_[i]; ++k)
      if (fonts_[k] == fonts_[i]) fonts_[i] = nullptr;
    // A font that opens after SetSize catches up with the remembered size here; a bitmap font
    // keeps its strike.
    if (fonts_[i] && px_ > 0 && !entries_[i].bitmap) Size(fonts_[i], px_);
  }
  return fonts_[i];
}

void FontChain::SetSize(int px) {
  px_ = px;
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] && !entries_[i].bitmap) Size(fonts_[i], px);
}

void FontChain::Size(TTF_Font* f, int px) {
  if (!sizes_) {
    TTF_SetFontSize(f, px);
    return;
  }
  // A ticking clock draws the same digits at the same size every second: from the glyphs the
  // font already holds, not read again from its file.
  const auto it = sizes_->find(f);
  if (it != sizes_->end() && it->second == px) return;
  // The size is recorded only when setting it worked; otherwise the entry is dropped, so the next
  // call tries again.
  if (TTF_SetFontSize(f, px) == 0)
    (*sizes_)[f] = px;
  else
    sizes_->erase(f);
}

TTF_Font* FontChain::Primary() {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (TTF_Font* f = At(i)) return f;
  return nullptr;
}

// Fonts are opened in order and only until one has the character. At relies on that order: when it
// looks for duplicates, the earlier slots are already filled.
TTF_Font* FontChain::For(char32_t c) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (TTF_Font* f = At(i); f && TTF_GlyphIsProvided32(f, c)) return f;
  return nullptr;
}

bool FontChain::IsBitmap(const TTF_Font* f) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == f) return entries_[i].bitmap;
  return false;
}

float FontChain::Scale(TTF_Font* f) {
  if (!IsBitmap(f)) return 1.0f;
  TTF_Font* primary = Primary();
  // SDL_ttf gives the descent as a negative number, so the subtraction adds it: ascent 24 and
  // descent -8 make 32, and a strike 128 high is scaled by 0.25. When the bitmap font is itself
  // the primary there are no letters to match, so the requested size is used.
  const int tall = primary && primary != f ? TTF_FontAscent(primary) - TTF_FontDescent(primary) : px_;
  const int strike = TTF_FontHeight(f);
  return strike > 0 ? static_cast<float>(tall) / static_cast<float>(strike) : 1.0f;
}

bool IsIgnorable(char32_t c) {
  // Control characters count too. The zero-width space is left out of these ranges because LayLine
  // drops it and BreakPoints needs it.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x00AD || (c >= 0x200C && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

FittedText RenderFittedText(TTF_Font* primary, TTF_Font* fallback, std::string_view utf8, int px, int boxW, int boxH,
                            TextAlign align) {
  // The lambdas only hand over fonts that are already open. This chain has no listener for missing
  // characters and no size store, so each SetSize sizes the fonts again.
  std::vector<FontChain::Entry> entries{{[primary] { return primary; }}};
  if (fallback) entries.push_back({[fallback] { return fallback; }});
  FontChain chain(std::move(entries));
  return RenderFittedText(chain, utf8, px, boxW, boxH, align);
}

FittedText RenderFittedText(FontChain& chain, std::string_view utf8, int px, int boxW, int boxH, TextAlign align) {
  FittedText out;
  TTF_Font* primary = chain.Primary();
  // With no usable font the result is empty: a null surface, size 0 and no lines.
  if (!primary) return out;
  const std::u32string text = FromUtf8(utf8);
  const std::vector<std::u32string> paragraphs = Paragraphs(text);
  // The floor is a quarter of the requested size but at least 6. A request below 6 is tried once
  // at its own size, because the loop ends as soon as `size` is not above the floor.
  const int minPx = std::max(6, px / 4);
  std::vector<std::u32string> lines;
  int size = px;
  for (;;) {
    // Must come before Wrap: widths change with the size, so the line breaks are worked out anew
    // in each round.
    chain.SetSize(size);
    lines.clear();
    for (const auto& para : paragraphs)
      for (auto& l : Wrap(para, boxW, chain)) lines.push_back(std::move(l));
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, LayLine(l, chain, true).w);
    const int height = static_cast<int>(lines.size()) * TTF_FontLineSkip(primary);
    // A single line is checked for width only, and a box lower than one line counts as one line
    // high.
    const bool fits = widest <= boxW && (lines.size() <= 1 || height <= std::max(boxH, TTF_FontLineSkip(primary)));
    if (fits || size <= minPx) break;
    // Rounding down takes off at least one pixel per round, so the loop ends: from 40 it goes to
    // 36, 33, 30 and on to the floor of 10. At the floor the text is drawn even if it still does
    // not fit.
    size = std::max(minPx, static_cast<int>(std::floor(size * 0.92)));
  }

  // Lines are drawn piece by piece on one baseline, aligned as asked (mirrored for a text that
  // reads right to left); the line is as tall as the tallest font it uses.
  const bool rtl = IsRightToLeftText(utf8);
  const TextAlign a = !rtl ? align : align == TextAlign::Left ? TextAlign::Right : align == TextAlign::Right ? TextAlign::Left : align;
  const int skip = TTF_FontLineSkip(primary);
  std::vector<Line> laid;
  // Starts at 1 so that empty text still gets a surface that can be created.
  int width = 1;
  int ascent = TTF_FontAscent(primary), descent = -TTF_FontDescent(primary);
  for (const auto& l : lines) {
    laid.push_back(LayLine(l, chain, true));
    width = std::max(width, laid.back().w);
    for (const Piece& p : laid.back().pieces) {
      // Bitmap fonts are left out because they are scaled to the primary's height; their raw
      // strike metrics would blow up the line.
      if (!p.font || chain.IsBitmap(p.font)) continue;
      ascent = std::max(ascent, TTF_FontAscent(p.font));
      descent = std::max(descent, -TTF_FontDescent(p.font));
    }
  }
  const int lineH = std::max(skip, ascent + descent);
  // The surface takes its size from the laid lines, not from the box, so the caller has to place
  // it.
  const int height = std::max(1, static_cast<int>(laid.size()) * lineH);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return out;
  SDL_FillRect(surface, nullptr, 0);
  int y = 0;
  for (const Line& line : laid) {
    int x = a == TextAlign::Left ? 0 : a == TextAlign::Right ? width - line.w : (width - line.w) / 2;
    for (const Piece& p : line.pieces) {
      // A width of 0 also covers a missing font and a failed measurement, so `p.font` is valid
      // below.
      if (p.text.empty() || p.w == 0) continue;
      Configure(p.font, p.rtl, ScriptOf(p.text));
      SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, Utf8(p.text).c_str(), SDL_Color{255, 255, 255, 255});
      // Lowers a font with a smaller ascent to the common baseline: with a line ascent of 30, a
      // piece with 24 starts 6 pixels further down.
      int top = y + ascent - TTF_FontAscent(p.font);
      if (s && chain.IsBitmap(p.font)) {
        // A picture glyph stands on the line as tall as its letters, centred on them.
        const float k = chain.Scale(p.font);
        SDL_Surface* scaled = ScaledPiece(s, k);
        SDL_FreeSurface(s);
        s = scaled;
        const int tall = TTF_FontAscent(primary) - TTF_FontDescent(primary);
        if (s) top = y + ascent - TTF_FontAscent(primary) + (tall - s->h) / 2;
      }
      if (s) {
        // Copies colour and alpha unchanged. Blending onto the transparent surface would multiply
        // the white by its alpha and darken the soft glyph edges.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x, top, s->w, s->h};
        SDL_BlitSurface(s, nullptr, surface, &dst);
        SDL_FreeSurface(s);
      }
      // Moves on by the measured width even when a piece could not be rendered, so the rest of the
      // line keeps its place.
      x += p.w;
    }
    y += lineH;
  }
  out.surface = surface;
  out.px = size;
  out.lines = static_cast<int>(laid.size());
  return out;
}

}  // namespace engine::sdl
