/*
 * Turns text of unknown origin into text fit for a terminal, one character at a time. The decoder
 * gives each character's length and code point, or 0 for a malformed byte, and Append then copies
 * or escapes it in the chosen notation. Both public escaping functions run this same loop; the
 * quoting one also stops at a size limit.
 */
#include "engine/outside_text.hpp"

namespace engine {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

void Hex(std::string& out, unsigned char b) {
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
}

// Four digits are enough, as the control ranges end at U+2069. U+202E gives 2, 0, 2, e from the
// top nibble down.
void JsonCodePoint(std::string& out, std::uint32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(cp >> shift) & 0xF];
}

/// Appends the escaped form of the character of `len` bytes at `s[i]` (len 0: one bad byte).
void Append(std::string& out, std::string_view s, std::size_t i, std::size_t len, std::uint32_t cp,
            EscapeNotation notation) {
  // A JSON string has no escape for a raw byte, so the replacement character stands in and the
  // byte's value is lost; the other notations keep it.
  if (len == 0) {
    if (notation == EscapeNotation::Json) out += "\\ufffd";
    else Hex(out, static_cast<unsigned char>(s[i]));
    return;
  }
  switch (cp) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\\':
      out += notation == EscapeNotation::Log ? "\\" : "\\\\";
      return;
    case '"':
      out += notation == EscapeNotation::Json ? "\\\"" : "\"";
      return;
    default: break;
  }
  if (!IsTerminalControl(cp)) {
    out.append(s.substr(i, len));
  } else if (notation == EscapeNotation::Json) {
    JsonCodePoint(out, cp);
  } else {
    // Escapes the UTF-8 bytes rather than the code point: U+202E becomes \xe2\x80\xae.
    for (std::size_t k = 0; k < len; ++k) Hex(out, static_cast<unsigned char>(s[i + k]));
  }
}

}  // namespace

// The index must lie inside the text. On a 0 return cp may already hold a partial value, so
// callers must check the length first.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so none of them
  // counts as a lead byte.
  if (b >= 0xC2 && b <= 0xDF) cp = b & 0x1F, len = 2;
  else if (b >= 0xE0 && b <= 0xEF) cp = b & 0x0F, len = 3;
  else if (b >= 0xF0 && b <= 0xF4) cp = b & 0x07, len = 4;
  else return 0;
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts at 3, and 3 * 64 + 41 gives 233, U+00E9.
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

bool IsTerminalControl(std::uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string EscapeForTerminal(std::string_view text, EscapeNotation notation) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8SequenceAt(text, i, cp);
    Append(out, text, i, len, cp, notation);
    // A malformed byte advances by one, so a valid character right after it is still recognised.
    i += len == 0 ? 1 : len;
  }
  return out;
}

std::string QuoteOutside(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  std::string piece;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8SequenceAt(text, i, cp);
    piece.clear();
    Append(piece, text, i, len, cp, EscapeNotation::Log);
    // The limit counts escaped bytes and not this suffix. A piece goes in whole or not at all, so
    // no escape is split: with limit 3, "ab" and a newline give "ab... (3 bytes)".
    if (out.size() + piece.size() > limit) return out + "... (" + GroupedNumber(text.size()) + " bytes)";
    out += piece;
    i += len == 0 ? 1 : len;
  }
  return out;
}

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 1843200 gets one before the 8 (six
    // left) and the 2 (three left). The test on i keeps 843200 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace engine
