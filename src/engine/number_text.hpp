#pragma once
// Numbers as the game writes them in stored values and logs, the same on every build: some C++
// libraries the game is built with (the browser's) have no floating-point std::to_chars.
#include <string>

namespace engine {

/// The shortest text that reads back as exactly `value`, as std::to_chars(first, last, value)
/// writes it: fixed or scientific, whichever is shorter (fixed on a tie); "inf", "nan", "-0".
std::string ShortestNumberText(double value);
std::string ShortestNumberText(float value);

/// `value` in the general format with `precision` significant digits, as printf's "%.*g" in the
/// C locale (and std::to_chars with chars_format::general) writes it.
std::string GeneralNumberText(double value, int precision);

}  // namespace engine
