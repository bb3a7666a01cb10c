/*
 * Gives a run the offline network whatever its options say, and logs that.
 */
#include "engine/log.hpp"
#include "network.hpp"

namespace app {

std::unique_ptr<engine::http::Http> OpenNetwork(const Options&) {
  engine::Log("Network: this build has none; nothing is sent or fetched");
  return std::make_unique<engine::http::OfflineHttp>();
}

}  // namespace app
