#pragma once
// The game's network in a page: every request goes to the browser's fetch. The promises of the
// desktop's backends hold: http and https only, the size caps (the answer is read as it streams
// in and cut off at the cap), the total timeout (an abort), a result for every request, and
// completions run in Deliver() at the start of a frame. What the browser decides alone: it
// follows redirects itself (up to its own limit), and a connect timeout is part of the total one.
#include <cstdint>

#include "engine/http.hpp"
#include "engine/http/http_options.hpp"

namespace engine::http {

class BrowserHttp final : public Http {
 public:
  using Options = HttpOptions;
  explicit BrowserHttp(Options options);
  BrowserHttp() : BrowserHttp(Options{}) {}
  ~BrowserHttp() override;
  BrowserHttp(const BrowserHttp&) = delete;
  BrowserHttp& operator=(const BrowserHttp&) = delete;

  void Get(std::string url, Want want, Done done) override;
  void Deliver() override { inbox_.Deliver(); }
  std::size_t Pending() const override { return inbox_.Pending(); }
  void Abandon() override { inbox_.Abandon(); }

  /// The page's fetch finished request `id` (called from the browser's event loop).
  void Finished(std::uint64_t id, Want want, long status, std::string body, std::string error);

 private:
  Options options_;
  HttpInbox inbox_;
};

}  // namespace engine::http
