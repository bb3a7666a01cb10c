#pragma once
// The values the game's number texts are checked on, one list for every build: the desktop's test
// compares each text with its library's std::to_chars, and the browser build's run of the list
// writes its texts for the browser test to compare with the desktop's, line for line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/number_text.hpp"

namespace number_cases {

struct Case {
  char kind = 'd';  ///< 'd': shortest double, 'f': shortest float, 'g': general with `precision`
  double d = 0;
  float f = 0;
  int precision = 0;

  std::string Text() const {
    if (kind == 'f') return engine::ShortestNumberText(f);
    if (kind == 'g') return engine::GeneralNumberText(d, precision);
    return engine::ShortestNumberText(d);
  }
  /// The case's value by its bits, and its text.
  std::string Line() const {
    char head[64];
    if (kind == 'f') {
      std::uint32_t b;
      std::memcpy(&b, &f, sizeof b);
      std::snprintf(head, sizeof head, "f %08x ", static_cast<unsigned>(b));
    } else {
      std::uint64_t b;
      std::memcpy(&b, &d, sizeof b);
      std::snprintf(head, sizeof head, "%c %016llx %d ", kind, static_cast<unsigned long long>(b), precision);
    }
    return head + Text();
  }
};

inline std::vector<Case> All() {
  std::vector<Case> out;
  auto dbl = [&](double v) { out.push_back({'d', v, 0, 0}); };
  auto flt = [&](float v) { out.push_back({'f', 0, v, 0}); };
  // Edges: the fixed/scientific switch, ties, powers of two (lopsided rounding), the extremes.
  for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 0.3, 2.0 / 3.0, 100.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23,
                   123456789012345680000.0, 1e-5, 1e-4, 0.001, 1.5e-7, 5e-324, std::numeric_limits<double>::min(),
                   std::numeric_limits<double>::max(), std::ldexp(1.0, 60), std::ldexp(1.0, -60), 9007199254740993.0,
                   4.35, 1234.5, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    dbl(v);
  for (float v : {0.0f, -0.0f, 1.0f, 0.1f, 0.25f, 0.7f, 0.75f, 1.0f / 3.0f, 100.0f, 1e7f, 1e8f, 1e9f, 1e10f,
                  16777216.0f, 16777217.0f, 123456789.0f, 1e-5f, 3.4e38f, 1.17549435e-38f, 1e-45f, std::ldexp(1.0f, 40),
                  std::ldexp(1.0f, -40), 8.589973e9f, std::numeric_limits<float>::infinity()})
    flt(v);
  // Random bit patterns (the generator's output is fixed by the standard on every library).
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t db = rng();
    const auto fb = static_cast<std::uint32_t>(rng());
    double d;
    float f;
    std::memcpy(&d, &db, sizeof d);
    std::memcpy(&f, &fb, sizeof f);
    if (!std::isnan(d)) dbl(d);
    if (!std::isnan(f)) flt(f);
  }
  // Values the game stores: volumes, ratios and times of a few decimals.
  for (int i = 0; i <= 2000; ++i) {
    flt(static_cast<float>(i) / 1000.0f);
    dbl(i * 0.01);
  }
  for (double v : {0.0, 10.0, 2.5, 0.1, 1.0 / 3.0, 1e15, 1e16, 123456789012345678.0, 1e-5, 1e-4, 5e-324, -7.25,
                   std::numeric_limits<double>::max()})
    for (int p : {1, 6, 15, 17}) out.push_back({'g', v, 0, p});
  return out;
}

}  // namespace number_cases
