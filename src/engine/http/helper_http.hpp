#pragma once
// The game's network without libcurl in the game's process: every request goes to the fetch
// helper (tilematch-fetch) over a socket that is the helper's stdin and stdout. The helper is
// started when a request comes and let go once nothing has been under way for a short while,
// so the HTTP and TLS libraries cost memory only during the game's bursts of network use (the
// feeds and pictures at start, a report on a screen change). Pictures come back as file bytes
// and are decoded here, on this backend's own thread. A helper that cannot start, crashes, or
// sends something garbled fails the requests it had; the next request starts a new one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/http.hpp"
#include "engine/http/http_options.hpp"

namespace engine::http {

class HelperHttp final : public Http {
 public:
  struct Options : HttpOptions {
    /// The helper program; empty: FindFetchHelper().
    std::string helper;
    /// How long the helper stays after its last answer. A burst's requests follow each other
    /// within a frame or two (a feed, then the pictures it names), so two seconds keep one
    /// helper for the whole burst while a still screen has it gone soon after.
    std::chrono::milliseconds idle{2000};
  };

  explicit HelperHttp(Options options);
  HelperHttp() : HelperHttp(Options{}) {}
  ~HelperHttp() override;
  HelperHttp(const HelperHttp&) = delete;
  HelperHttp& operator=(const HelperHttp&) = delete;

  void Get(std::string url, Want want, Done done) override;
  void Deliver() override { inbox_.Deliver(); }
  std::size_t Pending() const override { return inbox_.Pending(); }
  void Abandon() override { inbox_.Abandon(); }

  /// The running helper's process id, 0 while none runs.
  int HelperPid() const { return pid_.load(); }
  /// How many helpers were started so far.
  std::uint64_t HelperStarts() const { return starts_.load(); }
  const std::string& helperPath() const { return options_.helper; }

 private:
  struct Request {
    std::uint64_t id;
    Want want;
    std::string url;
  };
  struct Link;
  class Worker;
  void Publish(std::uint64_t id, HttpResult&& r);

  Options options_;
  int kick_ = -1;  // eventfd: new requests or stop
  std::thread worker_;
  mutable std::mutex mutex_;
  bool stop_ = false;
  std::vector<Request> incoming_;
  HttpInbox inbox_;
  std::atomic<int> pid_{0};
  std::atomic<std::uint64_t> starts_{0};
};

/// Where the helper is: $TILEMATCH_FETCH when set, else beside the running program (the build
/// tree), else in the install's libexec folder next to its bin; the first of those that exists,
/// or the one beside the program when none does (starting it then fails with that path).
std::string FindFetchHelper();

}  // namespace engine::http
