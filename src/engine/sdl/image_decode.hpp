#pragma once
// Pictures from memory (icons and banners downloaded by the game): PNG through libpng and JPEG
// through libjpeg. The size is read from the file's header first, so a picture too large is
// refused before any pixel memory is spent on it; a large one is shrunk row by row as it is
// decoded, so what it costs is its kept copy, never its full size.
#include <memory>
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

/// The largest side a decoded picture keeps: nothing the game draws is larger on screen.
inline constexpr int kKeepSide = 1024;

/// Decodes PNG or JPEG bytes into RGBA; refuses other formats, broken files and pictures wider
/// or higher than `maxSide`. A picture larger than kKeepSide on a side comes out shrunk to fit
/// within it, its proportions kept. Safe on any thread.
DecodedImage DecodeImage(std::string_view bytes, int maxSide);

}  // namespace engine::sdl
