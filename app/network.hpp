#pragma once
// The game's network for a run: the fetch helper, or none at all (--offline, or a build without
// network code: network_offline.cpp instead of network.cpp).
#include <memory>

#include "engine/http.hpp"
#include "options.hpp"

namespace app {

std::unique_ptr<engine::http::Http> OpenNetwork(const Options& o);

}  // namespace app
