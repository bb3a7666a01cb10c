#pragma once
// A promo server on loopback over a temp folder, and clients (the fetch helper's, and libcurl's in
// this process) whose timeouts are short enough for tests, plus pictures made on the spot.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/http/curl_http.hpp"
#include "engine/http/helper_http.hpp"
#include "engine/sdl/image_decode.hpp"
#include "promo_server.hpp"
#include "test_support.hpp"

namespace http_test {

/// Timeouts far shorter than the game's, yet long enough for a loaded machine under sanitizers;
/// tests of an answer that never comes pass a shorter total.
inline engine::http::HttpOptions QuickOptions(long totalTimeoutMs = 8000) {
  engine::http::CurlHttp::Options o;
  o.connectTimeoutMs = 4000;
  o.totalTimeoutMs = totalTimeoutMs;
  o.decode = engine::sdl::DecodeImage;
  return o;
}

/// The same, through the helper built with this tree.
inline engine::http::HelperHttp::Options HelperOptions(long totalTimeoutMs = 8000) {
  engine::http::HelperHttp::Options o;
  static_cast<engine::http::HttpOptions&>(o) = QuickOptions(totalTimeoutMs);
  o.helper = TM_FETCH_HELPER;
  return o;
}

/// Bytes of a w x h picture with a colour gradient, saved as PNG or JPEG by SDL2_image.
inline std::string MakePicture(int w, int h, bool jpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = static_cast<Uint8>(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = static_cast<Uint8>(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = 90;
      p[3] = 255;
    }
  std::string out(4u << 20, '\0');
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  if (jpeg)
    IMG_SaveJPG_RW(s, rw, 0, 90);
  else
    IMG_SavePNG_RW(s, rw, 0);
  out.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

/// Delivers results until `done()` or `seconds` of real time pass; true when done.
template <class Pred>
bool DeliverUntil(engine::http::Http& http, Pred done, double seconds = 30.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    http.Deliver();
  }
  return true;
}

/// Faults of a server that never answers a request whose address has "slow" in it.
inline promo_server::Faults SlowHangs() {
  promo_server::Faults faults;
  faults.hang = true;
  faults.only = "slow";
  return faults;
}

/// A promo server over a folder of its own; quiet.
struct ServerFixture {
  test_support::TempDir dir;
  std::unique_ptr<promo_server::Server> server;
  std::string base;

  void Start(promo_server::Faults faults = {}) {
    promo_server::Config c;
    c.dir = dir.path();
    c.faults = std::move(faults);
    c.print = [](const std::string&) {};
    server = std::make_unique<promo_server::Server>(c);
    if (!server->Start()) throw std::runtime_error("promo server did not start");
    base = server->BaseUrl();
  }
};

}  // namespace http_test
