#pragma once
// Small value types shared by the scene, the renderer and the game.
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr bool operator==(const Vec2&) const = default;
};

/// Colour with alpha, each channel 0 to 1; multiplied into what an image or text draws.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr bool operator==(const Color&) const = default;
};

/// Axis-aligned rectangle in canvas units (origin at the canvas centre, y up).
struct Rect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  ///< centre and size
  bool Contains(Vec2 p) const {
    return w > 0 && h > 0 && std::fabs(p.x - x) <= w * 0.5f && std::fabs(p.y - y) <= h * 0.5f;
  }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
