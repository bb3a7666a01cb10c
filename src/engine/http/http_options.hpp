#pragma once
// What every real network backend of the game promises about a request: how long it may take,
// how much it may bring back, where it may be sent on to.
#include <cstddef>

#include "engine/bitmap.hpp"

namespace engine::http {

struct HttpOptions {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  std::size_t maxTextBytes = 2u << 20;   ///< a feed larger than 2 MiB is refused
  std::size_t maxImageBytes = 8u << 20;  ///< an image file larger than 8 MiB is refused
  int maxImageSide = 4096;               ///< and a picture wider or higher than this
  long maxRedirects = 5;
  /// Turns picture bytes into pixels off the main thread; without one, picture requests fail.
  ImageDecoder decode;
  /// Picture requests hand back the file's bytes in `body`, undecoded: the fetch helper's
  /// mode, whose game decodes them itself.
  bool keepImageBytes = false;
};

}  // namespace engine::http
