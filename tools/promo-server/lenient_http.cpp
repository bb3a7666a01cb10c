/*
 * Answers one request per connection through a stream that takes the first line off the socket
 * itself, rewrites it, and feeds the rewritten bytes to the library before passing on the rest of
 * the socket unchanged. The target as it arrived is kept aside and put back into the request after
 * parsing, so routing works on the rewritten form while handlers read the original.
 */
#include "lenient_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace promo_server {
namespace {

constexpr int kTimeoutMs = 5000;
constexpr std::size_t kMaxLine = 8192;

/// A socket whose first line is mended before the library reads it.
class MendingStream : public httplib::Stream {
 public:
  explicit MendingStream(socket_t sock) : sock_(sock) {}

  // Bytes held in head_ have already left the socket, so polling alone could report nothing to
  // read while they wait.
  bool is_readable() const override { return pos_ < head_.size() || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (!headRead_) ReadHead();
    if (pos_ < head_.size()) {
      const std::size_t n = std::min(size, head_.size() - pos_);
      std::memcpy(ptr, head_.data() + pos_, n);
      pos_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!Wait(POLLIN)) return -1;
    return ::recv(sock_, ptr, size, 0);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    // Without MSG_NOSIGNAL a client that has gone away would raise SIGPIPE and end the process.
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return sock_; }

  /// The request target as the client sent it.
  const std::string& RawTarget() const { return rawTarget_; }

 private:
  bool Wait(short events) const {
    pollfd p{sock_, events, 0};
    // A hang-up counts as ready, so the next recv reports the end at once; a timeout or a poll
    // error gives false.
    return ::poll(&p, 1, kTimeoutMs) > 0 && (p.revents & (events | POLLHUP)) != 0;
  }

  void ReadHead() {
    headRead_ = true;
    std::string line;
    char c = 0;
    // Reading byte by byte leaves the headers in the socket for read(). A line cut short by the
    // limit, a timeout or a close is handed on as far as it got.
    while (line.size() < kMaxLine && Wait(POLLIN) && ::recv(sock_, &c, 1, 0) == 1) {
      line += c;
      if (c == '\n') break;
    }
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b != std::string::npos) rawTarget_ = line.substr(a + 1, b - a - 1);
    head_ = MendRequestLine(line);
  }

  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                         : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r != 0 || addr.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
    ip = buf;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  bool headRead_ = false;
  std::string head_;
  std::size_t pos_ = 0;
  std::string rawTarget_;
};

}  // namespace

std::string MendRequestLine(std::string_view line) {
  const std::size_t a = line.find(' ');
  const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
  if (b == std::string_view::npos) return std::string(line);
  std::string out(line.substr(0, a + 1));
  bool query = false;
  // Only the target between the two spaces is rewritten: "GET /a?b?c HTTP/1.1" becomes "GET
  // /a?b%3Fc HTTP/1.1", where the first '?' still starts the query.
  for (char c : line.substr(a + 1, b - a - 1)) {
    if (c == '?' && query) {
      out += "%3F";
      continue;
    }
    query = query || c == '?';
    out += c;
  }
  out += line.substr(b);
  return out;
}

bool LenientServer::process_and_close_socket(socket_t sock) {
  MendingStream stream(sock);
  bool closed = false;
  // One request a connection: keeping it alive would need the next request line mended too.
  const bool ok = process_request(stream, true, closed, [&](httplib::Request& req) { req.target = stream.RawTarget(); });
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace promo_server
