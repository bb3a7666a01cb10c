#pragma once
// An HTTP server that answers every request target a client may send. The library refuses a
// query holding a second '?' with 400, though a '?' is a plain query character; this server
// reads such a target as the same target with that '?' escaped, and its handlers still see the
// target exactly as it arrived.
#include <httplib.h>

#include <string_view>
#include <string>

namespace promo_server {

/// The request line with each '?' after the first one of its target written as "%3F".
std::string MendRequestLine(std::string_view line);

class LenientServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace promo_server
