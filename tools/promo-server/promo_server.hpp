#pragma once
// The cross-promotion feed server for trying the game and for its tests: serves the feeds and
// pictures of a folder on loopback only, answers report requests, prints one line per request
// (the target exactly as it arrived), and can misbehave on purpose.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace promo_server {

/// Ways to misbehave. Each applies to every request whose path contains `only` (all when empty).
struct Faults {
  bool hang = false;             ///< accept the request and never answer
  bool reset = false;            ///< announce the whole body, send half, then close the connection
  std::size_t garbageBytes = 0;  ///< answer feeds with this many bytes of random garbage
  bool error500 = false;         ///< answer with an HTML error page and status 500
  std::string dropElement;       ///< leave this element out of every feed record
  bool badPng = false;           ///< pictures: bytes that start like a PNG and then break
  bool hugePng = false;          ///< pictures: a real PNG of 10000 x 10000 pixels
  std::string only;
};

struct Config {
  std::filesystem::path dir;  ///< the feeds (*.xml) and pictures
  int port = 0;               ///< 0: a free port
  Faults faults;
  /// Gets every printed line (the base URL first, then one per request); default: standard output.
  std::function<void(const std::string&)> print;
};

class Server {
 public:
  explicit Server(Config config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Binds 127.0.0.1 and starts answering on a thread of its own. False when the port is taken.
  bool Start();
  /// Stops answering; requests left hanging are let go.
  void Stop();
  /// "http://127.0.0.1:PORT/"
  std::string BaseUrl() const;
  int port() const { return port_; }
  /// Every request target received so far, in order of arrival.
  std::vector<std::string> Requests() const;
  /// Waits until Requests() holds a target that starts with `prefix`, or `seconds` pass.
  bool WaitForRequest(const std::string& prefix, double seconds) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

/// `promo-server [--port N] [--dir FOLDER] [fault switches]`; returns the exit code.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace promo_server
