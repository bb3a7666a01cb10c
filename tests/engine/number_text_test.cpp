// The game's own number texts against the C++ library's std::to_chars, where the library has it:
// a stored float must read the same on a build whose library lacks floating-point to_chars.
#include "engine/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

template <class T>
std::string Library(T v) {
  char buf[128];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string LibraryGeneral(double v, int precision) {
  char buf[512];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision).ptr);
}

template <class T, class Bits>
T FromBits(Bits b) {
  T v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

TEST(NumberText, ShortestMatchesTheLibraryOnChosenValues) {
  // Edges: the fixed/scientific switch, ties, powers of two (lopsided rounding), the extremes.
  const double doubles[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 0.3, 2.0 / 3.0, 100.0, 1e15, 1e16, 1e17, 1e21, 1e22,
                            1e23, 123456789012345680000.0, 1e-5, 1e-4, 0.001, 1.5e-7, 5e-324,
                            std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                            std::ldexp(1.0, 60), std::ldexp(1.0, -60), 9007199254740993.0, 4.35, 1234.5,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double d : doubles) EXPECT_EQ(engine::ShortestNumberText(d), Library(d)) << d;
  const float floats[] = {0.0f, -0.0f, 1.0f, 0.1f, 0.25f, 0.7f, 0.75f, 1.0f / 3.0f, 100.0f, 1e7f, 1e8f, 1e9f,
                          1e10f, 16777216.0f, 16777217.0f, 123456789.0f, 1e-5f, 3.4e38f, 1.17549435e-38f,
                          1e-45f, std::ldexp(1.0f, 40), std::ldexp(1.0f, -40), 8.589973e9f,
                          std::numeric_limits<float>::infinity()};
  for (float f : floats) EXPECT_EQ(engine::ShortestNumberText(f), Library(f)) << f;
  EXPECT_EQ(engine::ShortestNumberText(std::numeric_limits<double>::quiet_NaN()),
            Library(std::numeric_limits<double>::quiet_NaN()));
}

TEST(NumberText, ShortestMatchesTheLibraryOnRandomBitPatterns) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const double d = FromBits<double>(rng());
    const float f = FromBits<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isnan(d)) ASSERT_EQ(engine::ShortestNumberText(d), Library(d)) << std::hexfloat << d;
    if (!std::isnan(f)) ASSERT_EQ(engine::ShortestNumberText(f), Library(f)) << std::hexfloat << f;
  }
  // Values the game stores: volumes, ratios and times of a few decimals.
  for (int i = 0; i <= 2000; ++i) {
    const float f = static_cast<float>(i) / 1000.0f;
    ASSERT_EQ(engine::ShortestNumberText(f), Library(f)) << f;
    const double d = i * 0.01;
    ASSERT_EQ(engine::ShortestNumberText(d), Library(d)) << d;
  }
}

TEST(NumberText, GeneralMatchesTheLibrary) {
  const double values[] = {0.0, 10.0, 2.5, 0.1, 1.0 / 3.0, 1e15, 1e16, 123456789012345678.0, 1e-5, 1e-4, 5e-324,
                           -7.25, std::numeric_limits<double>::max()};
  for (double v : values)
    for (int p : {1, 6, 15, 17}) EXPECT_EQ(engine::GeneralNumberText(v, p), LibraryGeneral(v, p)) << v << " " << p;
}

}  // namespace
