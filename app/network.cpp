/*
 * Picks the network for a run: an offline object and a log line under --offline, else the game's
 * fetcher, which gets SDL's image decoder.
 */
#include "network.hpp"

#include "engine/http/network.hpp"
#include "engine/log.hpp"
#include "engine/sdl/image_decode.hpp"

namespace app {

std::unique_ptr<engine::http::Http> OpenNetwork(const Options& o) {
  if (o.offline) {
    engine::Log("Network: off (--offline); nothing is sent or fetched");
    return std::make_unique<engine::http::OfflineHttp>();
  }
  engine::http::GameHttp::Options net;
  net.decode = engine::sdl::DecodeImage;
  return std::make_unique<engine::http::GameHttp>(net);
}

}  // namespace app
