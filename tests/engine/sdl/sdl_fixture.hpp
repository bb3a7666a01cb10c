#pragma once
// Shared by the front-end tests: no display and no sound card needed, a temp assets folder with
// tiny pictures and clips written by the test, and pixel reading of screenshots.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace sdltest {

/// Offscreen video unless the runner picked a driver (e.g. x11 under Xvfb); never a real sound card.
inline void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("tm_sdl_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path / "art");
    std::filesystem::create_directories(path / "sounds");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void Write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(path / rel, std::ios::binary) << bytes;
  }
};

/// A square SVG filled with one colour.
inline std::string SquareSvg(const std::string& fill) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"" + fill + "\"/></svg>";
}

/// A PNG of one colour.
inline void WritePng(const std::filesystem::path& file, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

/// A 16-bit mono WAV of a quiet tone.
inline std::string Wav(double seconds, int rate = 22050) {
  const auto n = static_cast<std::uint32_t>(seconds * rate);
  std::string out;
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [&](std::uint16_t v) { out += static_cast<char>(v & 0xff); out += static_cast<char>(v >> 8); };
  out += "RIFF";
  u32(36 + n * 2);
  out += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(static_cast<std::uint32_t>(rate)); u32(static_cast<std::uint32_t>(rate) * 2); u16(2); u16(16);
  out += "data";
  u32(n * 2);
  for (std::uint32_t i = 0; i < n; ++i) u16(static_cast<std::uint16_t>((i / 25) % 2 ? 2000 : -2000));
  return out;
}

struct Rgba {
  int r, g, b, a;
};

/// A loaded picture, read pixel by pixel.
struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::string& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  explicit Picture(SDL_Surface* from) { s = SDL_ConvertSurfaceFormat(from, SDL_PIXELFORMAT_RGBA32, 0); }
  ~Picture() { if (s) SDL_FreeSurface(s); }
  Picture(const Picture&) = delete;
  int w() const { return s ? s->w : 0; }
  int h() const { return s ? s->h : 0; }
  Rgba At(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

inline bool Near(Rgba c, int r, int g, int b, int tol = 6) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

inline ::testing::AssertionResult ColorIs(const Picture& pic, int x, int y, int r, int g, int b, int tol = 6) {
  const Rgba c = pic.At(x, y);
  if (Near(c, r, g, b, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << c.r << "," << c.g << "," << c.b
                                       << "), want (" << r << "," << g << "," << b << ")";
}

/// Collects log lines for the life of the object.
struct LogCapture {
  std::vector<std::string> lines;
  engine::LogSink old;
  LogCapture() { old = engine::SetLogSink([this](std::string_view l) { lines.emplace_back(l); }); }
  ~LogCapture() { engine::SetLogSink(old); }
  int Count(const std::string& part) const {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

}  // namespace sdltest
