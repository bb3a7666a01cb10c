// The tile set files: what a file must hold to be used, and the one line when it is not.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "scenes/play_screen.hpp"
#include "test_support.hpp"

namespace {

using scenes::LoadTileSet;
using scenes::TileSetFault;

// Builds n different four-byte UTF-8 pictures by counting up the last byte from 0x80. That byte
// must stay at or below 0xBF, so n may be at most 64.
std::string Faces(int n, const std::string& between = "\n") {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\xF0\x9F\x8D" + std::string(1, static_cast<char>(0x80 + i)) + between;
  return text;
}

TEST(TileSet, WhatAFileMustHoldToBeUsed) {
  std::mt19937 gen(7);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(gen() & 0xFF);
  // In the repeated-picture case, 34 lines of five bytes are cut from Faces(36) and follow two
  // copies of the first picture. That gives 36 lines but only 34 different pictures, so counting
  // lines would wrongly accept it.
  const struct {
    const char* what;
    std::string text;
    const char* fault;  ///< part of the reason; empty when the file is used
  } cases[] = {
      {"the shipped form", Faces(40), ""},
      {"blank lines, spaces and CR LF", "\n  " + Faces(36, " \r\n\n"), ""},
      {"random bytes", noise, "is not UTF-8 text"},
      {"a control character", Faces(36) + "\x1b[2J\n", "line 37 is not UTF-8 text"},
      {"too few pictures", Faces(35), "35 different pictures, fewer than the 36"},
      {"the same picture over and over", Faces(1) + Faces(1) + Faces(36).substr(0, 5 * 34), "fewer than the 36"},
      {"a line longer than a picture", Faces(36) + std::string(65, 'x') + "\n", "line 37 is longer than a picture"},
      {"empty", "", "0 different pictures"},
  };
  for (const auto& c : cases) {
    const std::string fault = TileSetFault(c.text);
    // An empty expectation needs its own branch: searching for an empty string succeeds in any
    // text and would hide a fault.
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.what;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
  }
}

// Once a run: a second run in the same process (another engine's services) names it again.
TEST(TileSet, ADamagedFileIsNamedOnceARunAndTheBuiltInPicturesAreUsed) {
  test_support::LogCapture log;
  engine::Services runs[2];
  for (engine::Services& services : runs) {
    services.readResource = [](std::string_view path) -> std::optional<std::string> {
      if (path == "tiles/set1.txt") return std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
      return Faces(40);
    };
    EXPECT_EQ(LoadTileSet(0, &services).size(), 40u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(LoadTileSet(1, &services).size(), 36u);
  }
  const std::string line = "tile set tiles/set1.txt is not used (line 1 is not UTF-8 text); using the built-in pictures";
  EXPECT_EQ(log.lines, (std::vector<std::string>{line, line}));
}

}  // namespace
