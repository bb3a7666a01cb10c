#include "engine/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

// printf and strtod here never see a locale's decimal mark: the game never calls setlocale with
// anything but "C" for numbers.

double ReadBack(const std::string& text, double) { return std::strtod(text.c_str(), nullptr); }
float ReadBack(const std::string& text, float) { return std::strtof(text.c_str(), nullptr); }

/// Decimal digits (no leading or trailing zeros) and the power of ten of the first one.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// "d.ddde+XX" from printf: the digits and the exponent.
Decimal Parse(const char* sci) {
  Decimal d;
  const char* p = sci;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  return d;
}

void Trim(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// The next decimal up or down in the last digit, carrying; empty when it would go to zero.
Decimal Step(Decimal d, int by) {
  int i = static_cast<int>(d.digits.size()) - 1;
  if (by > 0) {
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  } else {
    while (i >= 0 && d.digits[i] == '0') d.digits[i--] = '9';
    if (i < 0) return {};
    --d.digits[i];
    if (d.digits[0] == '0') {
      if (d.digits.size() == 1) return {};
      d.digits.erase(d.digits.begin());
      --d.exponent;
    }
  }
  return d;
}

std::string Scientific(const Decimal& d) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return out + exp;
}

std::string Fixed(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1) return d.digits + std::string(static_cast<std::size_t>(d.exponent - (n - 1)), '0');
  if (d.exponent >= 0) return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
  return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
}

template <class T>
std::string Shortest(T value, int maxDigits) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const T magnitude = std::fabs(value);
  Decimal found;
  for (int digits = 1; digits <= maxDigits && found.digits.empty(); ++digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(magnitude));
    const Decimal nearest = Parse(buf);
    // The nearest decimal of this length first; at a power of two the interval that reads back
    // is lopsided, and only a neighbour may lie inside it.
    for (const Decimal& c : {nearest, Step(nearest, +1), Step(nearest, -1)}) {
      if (c.digits.empty()) continue;
      if (ReadBack(c.digits + "e" + std::to_string(c.exponent - static_cast<int>(c.digits.size()) + 1), T{}) ==
          magnitude) {
        found = c;
        break;
      }
    }
  }
  Trim(found);
  const std::string sci = Scientific(found);
  std::string fixed = Fixed(found);
  // A whole number is written with its exact digits, not the shortest ones padded with zeros
  // (the same length either way).
  if (found.exponent >= static_cast<int>(found.digits.size()) - 1 && fixed.size() <= sci.size()) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(magnitude));
    fixed = buf;
  }
  return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

}  // namespace

std::string ShortestNumberText(double value) { return Shortest(value, 17); }
std::string ShortestNumberText(float value) { return Shortest(value, 9); }

std::string GeneralNumberText(double value, int precision) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

}  // namespace engine
