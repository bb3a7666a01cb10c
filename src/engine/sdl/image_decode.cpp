#include "engine/sdl/image_decode.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>
#include <string>

namespace engine::sdl {
namespace {

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

ImageHeader PngHeader(const unsigned char* b, std::size_t n) {
  ImageHeader h;
  h.format = ImageFormat::Png;
  // The first chunk must be IHDR: length 13, then width and height.
  if (n >= 24 && std::memcmp(b + 12, "IHDR", 4) == 0) {
    const std::uint32_t w = Be32(b + 16), hh = Be32(b + 20);
    if (w > 0 && hh > 0 && w <= 0x7fffffffu && hh <= 0x7fffffffu) {
      h.width = static_cast<int>(w);
      h.height = static_cast<int>(hh);
    }
  }
  return h;
}

ImageHeader JpegHeader(const unsigned char* b, std::size_t n) {
  ImageHeader h;
  h.format = ImageFormat::Jpeg;
  std::size_t pos = 2;
  while (pos + 4 <= n) {
    if (b[pos] != 0xFF) return h;
    const unsigned char marker = b[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return h;  // end of image or scan data before a frame
    const int len = Be16(b + pos + 2);
    if (len < 2) return h;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (pos + 9 > n) return h;
      h.height = Be16(b + pos + 5);
      h.width = Be16(b + pos + 7);
      return h;
    }
    pos += 2 + static_cast<std::size_t>(len);
  }
  return h;
}

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

DecodedImage Fail(std::string why) {
  DecodedImage d;
  d.error = std::move(why);
  return d;
}

}  // namespace

ImageHeader ReadImageHeader(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(b, kPng, 8) == 0) return PngHeader(b, n);
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return JpegHeader(b, n);
  return {};
}

DecodedImage DecodeImage(std::string_view bytes, int maxSide) {
  const ImageHeader head = ReadImageHeader(bytes);
  if (head.format == ImageFormat::Unknown) return Fail("neither a PNG nor a JPEG picture");
  if (head.width <= 0 || head.height <= 0) return Fail("the picture's header gives no size");
  if (head.width > maxSide || head.height > maxSide)
    return Fail("the picture is " + std::to_string(head.width) + " x " + std::to_string(head.height) +
                " pixels, more than " + std::to_string(maxSide) + " on a side");
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return Fail("the picture file is too large");
  InitOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return Fail(SDL_GetError());
  // The format's own decoder only: the general loader also sniffs for other formats (an "SVG"
  // inside JPEG-looking bytes would be rasterised at whatever size it claims).
  SDL_Surface* s = head.format == ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!s) return Fail(std::string("cannot decode the picture: ") + IMG_GetError());
  // The decoder reads the same header; a file that says otherwise deeper in is still refused.
  if (s->w <= 0 || s->h <= 0 || s->w > maxSide || s->h > maxSide) {
    SDL_FreeSurface(s);
    return Fail("the decoded picture has an unexpected size");
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return Fail(std::string("cannot convert the picture: ") + SDL_GetError());
  auto bm = std::make_shared<Bitmap>();
  bm->width = rgba->w;
  bm->height = rgba->h;
  bm->rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(bm->rgba.data() + y * row, static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch, row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  DecodedImage d;
  d.bitmap = std::move(bm);
  return d;
}

}  // namespace engine::sdl
