#pragma once
// Where the canvas lies in the window: the portrait canvas is scaled to fit and centred, and the
// rest of the window is letterbox bars. Converts between canvas units (origin at the centre, y up)
// and window pixels or window points (what mouse events report; HiDPI screens have more pixels).
#include <algorithm>
#include <cmath>

#include "engine/math.hpp"

namespace engine::sdl {

/// A rectangle in window pixels, top-left corner and size.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct Viewport {
  Vec2 canvas{720.0f, 1280.0f};  ///< canvas size in canvas units
  int pixelW = 0, pixelH = 0;    ///< drawable size in pixels
  float pixelsPerPoint = 1.0f;   ///< drawable pixels per window point
  float scale = 1.0f;            ///< pixels per canvas unit
  int left = 0, top = 0;         ///< canvas area, whole pixels
  int width = 0, height = 0;

  static Viewport Fit(Vec2 canvas, int pixelW, int pixelH, float pixelsPerPoint = 1.0f) {
    Viewport v;
    v.canvas = canvas;
    v.pixelW = pixelW;
    v.pixelH = pixelH;
    v.pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    if (canvas.x <= 0 || canvas.y <= 0 || pixelW <= 0 || pixelH <= 0) return v;
    v.scale = std::min(pixelW / canvas.x, pixelH / canvas.y);
    v.width = std::min(pixelW, static_cast<int>(std::lround(canvas.x * v.scale)));
    v.height = std::min(pixelH, static_cast<int>(std::lround(canvas.y * v.scale)));
    v.left = (pixelW - v.width) / 2;
    v.top = (pixelH - v.height) / 2;
    return v;
  }

  /// A canvas rectangle (centre and size) in pixels.
  PixelRect ToPixels(Rect r) const {
    return {left + (r.x - r.w * 0.5f + canvas.x * 0.5f) * scale,
            top + (canvas.y * 0.5f - (r.y + r.h * 0.5f)) * scale, r.w * scale, r.h * scale};
  }
  /// A window point (mouse coordinates) in canvas units.
  Vec2 PointToCanvas(float px, float py) const {
    const float x = px * pixelsPerPoint, y = py * pixelsPerPoint;
    return {(x - left) / scale - canvas.x * 0.5f, canvas.y * 0.5f - (y - top) / scale};
  }
  /// A canvas position in window points (where a mouse event would have to be).
  Vec2 CanvasToPoint(Vec2 p) const {
    return {(left + (p.x + canvas.x * 0.5f) * scale) / pixelsPerPoint,
            (top + (canvas.y * 0.5f - p.y) * scale) / pixelsPerPoint};
  }
  bool InsideCanvas(Vec2 p) const {
    return std::fabs(p.x) <= canvas.x * 0.5f && std::fabs(p.y) <= canvas.y * 0.5f;
  }
  /// What the whole window shows, in canvas units, centred on the canvas (the canvas, and more of
  /// it across or down where the window's shape differs).
  Vec2 Visible() const {
    if (scale <= 0) return canvas;
    return {std::max(canvas.x, static_cast<float>(pixelW) / scale), std::max(canvas.y, static_cast<float>(pixelH) / scale)};
  }
  /// Window points per canvas unit: how large the canvas comes out for the eye.
  float PointsPerUnit() const { return scale > 0 ? scale / pixelsPerPoint : 1.0f; }
  bool InsideWindow(Vec2 p) const {
    const Vec2 v = Visible();
    return std::fabs(p.x) <= v.x * 0.5f && std::fabs(p.y) <= v.y * 0.5f;
  }
};

}  // namespace engine::sdl
