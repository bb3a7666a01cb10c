#pragma once
// What must hold for any bytes a server sends as a picture: decoded or refused, never more than
// the side limit, and a decoded picture is as large as its header says, shrunk to the kept size.
#include <string>
#include <string_view>

#include "engine/sdl/image_decode.hpp"

namespace promo_checks {

inline constexpr int kFuzzMaxSide = 4096;

/// Decodes `bytes`; `decoded` tells whether a picture came out. Returns the first broken rule.
inline std::string CheckImage(std::string_view bytes, bool& decoded) {
  const auto head = engine::sdl::ReadImageHeader(bytes);
  const auto d = engine::sdl::DecodeImage(bytes, kFuzzMaxSide);
  decoded = d.bitmap != nullptr;
  if (!d.bitmap) return d.error.empty() ? "refused without a reason" : "";
  const auto& b = *d.bitmap;
  if (b.width <= 0 || b.height <= 0 || b.width > kFuzzMaxSide || b.height > kFuzzMaxSide)
    return "decoded a picture of " + std::to_string(b.width) + " x " + std::to_string(b.height);
  const auto [w, h] = engine::FitSize(head.width, head.height, engine::sdl::kKeepSide, engine::sdl::kKeepSide);
  if (b.width != w || b.height != h) return "the picture is not the size its header gives, shrunk to the kept size";
  if (b.rgba.size() != static_cast<std::size_t>(b.width) * b.height * 4) return "pixel buffer of the wrong size";
  return {};
}

}  // namespace promo_checks
