#pragma once
// A decoded picture in memory (an icon or banner that came over the network), and the shape of
// the function that turns image file bytes into one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom without padding.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// A decoded picture, or why there is none.
struct DecodedImage {
  std::shared_ptr<const Bitmap> bitmap;
  std::string error;
};

/// Decodes PNG or JPEG bytes; refuses pictures wider or higher than `maxSide` pixels before
/// spending memory on them. Must be safe to call from a worker thread.
using ImageDecoder = std::function<DecodedImage(std::string_view bytes, int maxSide)>;

}  // namespace engine
