// The debug log keeps every line one line of plain UTF-8, whatever text from outside it carries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/outside_text.hpp"
#include "engine/xml_text.hpp"

namespace {

TEST(LogLine, ControlsAndMalformedBytesAreEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text, 100% \\ ok", "plain text, 100% \\ ok"},
      {"Загружен XML: 日本 🀄", "Загружен XML: 日本 🀄"},
      {"one\ntwo\r\nthree\tfour", "one\\ntwo\\r\\nthree\\tfour"},
      {"\x1b]0;owned\x07\x1b[2J\x1b[H", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[H"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xC2\x9B" "31m", "c1 \\xc2\\x9b31m"},     // CSI as a C1 control
      {"bad \xFF\xFE tail", "bad \\xff\\xfe tail"},  // not UTF-8 at all
      {"cut \xD0", "cut \\xd0"},                     // a sequence cut short
      {"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
      {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::EscapeLogLine(c.in), c.out) << c.out;
}

std::string Utf8(std::uint32_t cp) {
  std::string out;
  engine::xml::AppendUtf8(out, cp);
  return out;
}

/// Each byte of `s` as "\xNN".
std::string Bytes(const std::string& s) {
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : s) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
  return out;
}

// Which code points a terminal must never get raw: the C0 and C1 controls, DEL, and the controls
// that reorder text (embeddings, overrides, isolates), which can make a line read otherwise.
const struct {
  std::uint32_t cp;
  bool escaped;
} kCodePoints[] = {
    {0x00, true},    {0x07, true},    {0x1B, true},    {0x1F, true},   {0x20, false},  {0x7E, false},
    {0x7F, true},    {0x80, true},    {0x85, true},    {0x9B, true},   {0x9F, true},   {0xA0, false},
    {0x200E, false}, {0x2029, false}, {0x202A, true},  {0x202B, true}, {0x202C, true}, {0x202D, true},
    {0x202E, true},  {0x202F, false}, {0x2065, false}, {0x2066, true}, {0x2067, true}, {0x2068, true},
    {0x2069, true},  {0x206A, false}, {0xFEFF, false}, {0xFFFD, false}, {0x1F004, false}, {0x10FFFF, false},
};

TEST(LogLine, EveryCodePointATerminalMustNotGetRawIsEscaped) {
  for (const auto& c : kCodePoints) {
    SCOPED_TRACE(c.cp);
    const std::string raw = "a" + Utf8(c.cp) + "b";
    std::string want = c.escaped ? "a" + Bytes(Utf8(c.cp)) + "b" : raw;
    if (c.cp == 0x0A) want = "a\\nb";
    EXPECT_EQ(engine::EscapeLogLine(raw), want);
  }
}

TEST(TerminalText, EveryNotationEscapesTheSameCodePoints) {
  using engine::EscapeForTerminal;
  using engine::EscapeNotation;
  for (const auto& c : kCodePoints) {
    SCOPED_TRACE(c.cp);
    const std::string raw = Utf8(c.cp);
    EXPECT_EQ(engine::IsTerminalControl(c.cp), c.escaped);
    EXPECT_EQ(EscapeForTerminal(raw, EscapeNotation::Listing), c.escaped ? Bytes(raw) : raw);
    char json[8];
    std::snprintf(json, sizeof json, "\\u%04x", static_cast<unsigned>(c.cp));
    EXPECT_EQ(EscapeForTerminal(raw, EscapeNotation::Json), c.escaped ? std::string(json) : raw);
  }
  // What each notation does with its own specials and with bytes that are not UTF-8.
  const std::string text = "a\\b\"c\n\xC0\xAF";
  EXPECT_EQ(EscapeForTerminal(text, EscapeNotation::Log), "a\\b\"c\\n\\xc0\\xaf");
  EXPECT_EQ(EscapeForTerminal(text, EscapeNotation::Listing), "a\\\\b\"c\\n\\xc0\\xaf");
  EXPECT_EQ(EscapeForTerminal(text, EscapeNotation::Json), "a\\\\b\\\"c\\n\\ufffd\\ufffd");
}

TEST(TerminalText, OutsideTextIsQuotedWithinABoundWithItsLength) {
  using engine::kMaxQuotedBytes;
  using engine::QuoteOutside;
  EXPECT_EQ(QuoteOutside("short \x1b[2J"), "short \\x1b[2J");
  EXPECT_EQ(QuoteOutside(std::string(kMaxQuotedBytes, 'w')), std::string(kMaxQuotedBytes, 'w'));
  EXPECT_EQ(QuoteOutside(std::string(1'843'200, 'w')), std::string(kMaxQuotedBytes, 'w') + "... (1,843,200 bytes)");
  // The bound holds for the escaped text: a NUL takes four bytes, and an escape is never cut.
  const std::string nuls = QuoteOutside(std::string(2'000'000, '\0'));
  EXPECT_EQ(nuls, [] {
    std::string s;
    for (std::size_t i = 0; i < kMaxQuotedBytes / 4; ++i) s += "\\x00";
    return s + "... (2,000,000 bytes)";
  }());
  // Nor is a character: 4095 bytes of "w" and then a three-byte letter leave the letter out.
  EXPECT_EQ(QuoteOutside(std::string(kMaxQuotedBytes - 1, 'w') + "\xE6\x97\xA5"),
            std::string(kMaxQuotedBytes - 1, 'w') + "... (4,098 bytes)");
  EXPECT_EQ(engine::GroupedNumber(0), "0");
  EXPECT_EQ(engine::GroupedNumber(999), "999");
  EXPECT_EQ(engine::GroupedNumber(1000), "1,000");
  EXPECT_EQ(engine::GroupedNumber(12'345'678), "12,345,678");
}

TEST(LogLine, WhatReachesTheSinkIsEscapedAndOneLine) {
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  engine::Log("<html>\n\x1b[2Jforged: Application Start Report URL:x\n</html>");
  engine::SetLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "<html>\\n\\x1b[2Jforged: Application Start Report URL:x\\n</html>");
}

}  // namespace
