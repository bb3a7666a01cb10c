// The debug log keeps every line one line of plain UTF-8, whatever text from outside it carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"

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

TEST(LogLine, WhatReachesTheSinkIsEscapedAndOneLine) {
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  engine::Log("<html>\n\x1b[2Jforged: Application Start Report URL:x\n</html>");
  engine::SetLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "<html>\\n\\x1b[2Jforged: Application Start Report URL:x\\n</html>");
}

}  // namespace
