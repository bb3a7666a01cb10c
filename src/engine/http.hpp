#pragma once
// HTTP GET for the game: text, a decoded picture, or nothing at all (a report). Requests run in
// the background; their results reach the main thread in Deliver(), which the engine calls at
// the start of every frame, so a completion never runs inside the call that started it. A failed
// request (no network, refused, timed out, cut off, too large, not a 2xx answer) is an ordinary
// result with `ok` false.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/bitmap.hpp"
#include "engine/timeline.hpp"

namespace engine::http {

struct HttpResult {
  bool ok = false;    ///< a 2xx answer arrived whole (and, for pictures, decoded)
  long status = 0;    ///< the HTTP status, 0 when no answer came
  std::string body;   ///< text requests: the answer's body; empty when not ok
  std::shared_ptr<const Bitmap> image;  ///< picture requests: the picture when ok
  std::string error;  ///< why it failed; empty when ok
  bool offline = false;  ///< failed because the game keeps off the network (said once, at start)
};

class Http {
 public:
  enum class Want { Text, Image, Nothing };
  using Done = std::function<void(HttpResult&&)>;

  virtual ~Http() = default;
  /// Starts a GET and returns at once. `done` (may be empty) runs in a later Deliver().
  virtual void Get(std::string url, Want want, Done done) = 0;
  /// Runs the completions of the requests that finished since the last call, in finishing order.
  virtual void Deliver() = 0;
  /// Requests started and not yet delivered.
  virtual std::size_t Pending() const = 0;
  /// Forgets the completions of every request still under way (the engine they were for is
  /// going); the requests themselves finish or time out unobserved.
  virtual void Abandon() = 0;
};

/// What a background backend keeps for the main thread: the completions of requests under way,
/// and the results its network thread has finished, handed over in finishing order by Deliver().
/// Each finished result wakes the frames (WakeFrames), so a sleeping window delivers it at once.
class HttpInbox {
 public:
  /// Main thread: a new request's id, with what runs when it completes.
  std::uint64_t Expect(Http::Done done);
  /// Network thread: a request finished; the frames are woken outside the lock.
  void Publish(std::uint64_t id, HttpResult&& result);
  void Deliver();
  void Abandon() { waiting_.clear(); }
  std::size_t Pending() const { return waiting_.size(); }

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::uint64_t, HttpResult>> finished_;
  // Main thread only.
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, Http::Done> waiting_;
};

/// The network of a game kept off it (--offline, or a build without network code): every request
/// fails as it would with no connection, in the next Deliver(), and nothing leaves the process.
class OfflineHttp final : public Http {
 public:
  void Get(std::string url, Want want, Done done) override;
  void Deliver() override { inbox_.Deliver(); }
  std::size_t Pending() const override { return inbox_.Pending(); }
  void Abandon() override { inbox_.Abandon(); }

 private:
  HttpInbox inbox_;
};

/// The URL as it goes on the wire. Every byte a URI may not carry raw is percent-encoded: controls,
/// space, bytes over 127, the characters " < > \\ ^ ` { | }, a '%' that starts no escape, '[' and
/// ']' after the host, and any '#' after the first. Escapes already made, the delimiters and
/// everything else are left exactly as built (the log shows the URL as built).
std::string WireUrl(std::string_view url);

/// Inside a routine, `HttpGet get{http, url}; HttpResult r = co_await get;` waits across frames
/// until the request completes. Without a network service the result is an immediate failure.
/// Await a named value: GCC 12 destroys the members of a braced temporary in co_await twice.
struct HttpGet {
  Http* http = nullptr;
  std::string url;
  Http::Want want = Http::Want::Text;
  std::shared_ptr<HttpResult> result = std::make_shared<HttpResult>();

  bool await_ready() const noexcept { return http == nullptr; }
  void await_suspend(Routine::Handle h);
  HttpResult await_resume();
};

}  // namespace engine::http
