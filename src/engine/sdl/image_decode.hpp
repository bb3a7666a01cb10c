#pragma once
// Pictures from memory (icons and banners downloaded by the game): PNG and JPEG through
// SDL2_image. The size is read from the file's header first, so a picture too large to hold is
// refused before any pixel memory is spent on it.
#include <string_view>

#include "engine/bitmap.hpp"

namespace engine::sdl {

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageHeader {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;  ///< both 0 when the header does not say
};

/// Reads the format and the pixel size from the first bytes of a PNG or JPEG file.
ImageHeader ReadImageHeader(std::string_view bytes);

/// Decodes PNG or JPEG bytes into RGBA; refuses other formats, broken files and pictures wider
/// or higher than `maxSide`. Safe on any thread.
DecodedImage DecodeImage(std::string_view bytes, int maxSide);

}  // namespace engine::sdl
