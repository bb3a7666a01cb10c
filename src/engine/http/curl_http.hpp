#pragma once
// The network over libcurl's multi interface on one worker thread: the fetch helper's core (the
// game reaches it through HelperHttp). Requests are handed over through a queue and the worker's
// poll is woken for them; finished results wait in another queue until the main thread's
// Deliver(). Redirects are followed a few times, only http and
// https are spoken, certificates are checked, and every request has a connect timeout, a total
// timeout and a size limit.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/http.hpp"
#include "engine/http/http_options.hpp"

namespace engine::http {

class CurlHttp final : public Http {
 public:
  /// Pictures are decoded on the worker thread.
  using Options = HttpOptions;

  explicit CurlHttp(Options options);
  CurlHttp() : CurlHttp(Options{}) {}
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  void Get(std::string url, Want want, Done done) override;
  void Deliver() override { inbox_.Deliver(); }
  std::size_t Pending() const override { return inbox_.Pending(); }
  void Abandon() override { inbox_.Abandon(); }

  const Options& options() const { return options_; }

 private:
  struct Job;
  void Work();
  void Finish(Job& job, int curlCode);

  Options options_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::thread worker_;
  mutable std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::unique_ptr<Job>> incoming_;
  HttpInbox inbox_;
};

}  // namespace engine::http
