/*
 * Runs HTTP GETs on one worker thread that drives a libcurl multi handle. Get registers the
 * completion with the inbox, queues a Job under mutex_ and wakes the worker, which moves the Job
 * into a list of its own and gives it an easy handle. When a transfer ends, Finish turns the curl
 * code and the collected body into an HttpResult and publishes it to the inbox, where it waits for
 * Deliver. incoming_ and stop_ are shared under mutex_; a Job taken from the queue belongs to the
 * worker alone.
 */
#include "engine/http/curl_http.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <mutex>

#include "engine/log.hpp"

namespace engine::http {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Held by unique_ptr so its address stays fixed while moving between lists: curl keeps raw
// pointers to it and to errorText until the easy handle is cleaned up.
struct CurlHttp::Job {
  std::uint64_t id = 0;
  std::string url;
  Want want = Want::Text;
  CURL* easy = nullptr;
  std::string body;
  std::size_t limit = 0;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};

  static std::size_t Write(char* data, std::size_t size, std::size_t n, void* self) {
    auto* job = static_cast<Job*>(self);
    const std::size_t bytes = size * n;
    if (job->want == Want::Nothing) return bytes;  // a report: the answer is not read
    // Landing exactly on the limit passes: with a limit of 100 and 90 bytes held, a chunk of 10 is
    // kept and one of 20 ends the transfer.
    if (job->body.size() + bytes > job->limit) {
      job->tooLarge = true;
      return 0;  // ends the transfer with a write error
    }
    job->body.append(data, bytes);
    return bytes;
  }
};

CurlHttp::CurlHttp(Options options) : options_(std::move(options)) {
  GlobalInit();
  multi_ = curl_multi_init();
  // Started last, in the body, because Work uses multi_ and members declared after worker_, such
  // as mutex_ and incoming_.
  worker_ = std::thread([this] { Work(); });
}

CurlHttp::~CurlHttp() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  // The worker uses multi_ until it returns, so the join must precede the cleanup.
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttp::Get(std::string url, Want want, Done done) {
  auto job = std::make_unique<Job>();
  // Registered before the job is queued, so the completion is in place however soon the worker
  // publishes.
  job->id = inbox_.Expect(std::move(done));
  job->url = WireUrl(url);
  job->want = want;
  job->limit = want == Want::Image ? options_.maxImageBytes : options_.maxTextBytes;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}


void CurlHttp::Work() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Job>> running;
  for (;;) {
    std::vector<std::unique_ptr<Job>> fresh;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      fresh.swap(incoming_);
    }
    for (auto& job : fresh) {
      CURL* e = curl_easy_init();
      job->easy = e;
      curl_easy_setopt(e, CURLOPT_URL, job->url.c_str());
      curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::Write);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorText);
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects);
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
      // Refuses an answer whose declared length is over the limit; Job::Write catches those that
      // declare none.
      if (job->want != Want::Nothing)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->limit));
      curl_easy_setopt(e, CURLOPT_USERAGENT, "tilematch");
      if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        // Also reached when curl_easy_init gave null, which curl_multi_add_handle rejects. Finish
        // still queries the handle, so cleanup follows it.
        Finish(*job, CURLE_FAILED_INIT);
        curl_easy_cleanup(e);
        continue;
      }
      running.push_back(std::move(job));
    }

    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
      const int code = msg->data.result;
      curl_multi_remove_handle(multi, msg->easy_handle);
      Finish(*job, code);
      curl_easy_cleanup(msg->easy_handle);
      for (auto it = running.begin(); it != running.end(); ++it)
        if (it->get() == job) {
          running.erase(it);
          break;
        }
    }
    // Sleeps up to a second unless a socket or curl_multi_wakeup ends it sooner. A wakeup sent
    // before this call still counts, so a job queued since the swap is not left waiting.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // On stop, unfinished transfers are dropped without publishing a result, so their completions do
  // not run.
  for (auto& job : running) {
    curl_multi_remove_handle(multi, job->easy);
    curl_easy_cleanup(job->easy);
  }
}

void CurlHttp::Finish(Job& job, int curlCode) {
  HttpResult r;
  if (job.easy) curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
  const auto code = static_cast<CURLcode>(curlCode);
  const std::string said = job.errorText[0] ? job.errorText : curl_easy_strerror(code);
  long osError = 0;
  if (job.easy) curl_easy_getinfo(job.easy, CURLINFO_OS_ERRNO, &osError);
  // Tested first because a transfer stopped by Job::Write reports a plain write error. Its status
  // may still be 200, with ok false.
  if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "too large: the answer is larger than " + std::to_string(job.limit) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "timed out (" + said + ")";
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    r.error = "too many redirects (more than " + std::to_string(options_.maxRedirects) + ")";
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    r.error = "scheme refused, only http and https are fetched (" + said + ")";
  } else if (code == CURLE_COULDNT_CONNECT && osError == ECONNREFUSED) {
    r.error = "connection refused (" + said + ")";
  } else if (code != CURLE_OK) {
    // A 404 is CURLE_OK to curl, so HTTP failures need the status range check that follows.
    r.error = said;
  } else if (r.status < 200 || r.status > 299) {
    r.error = "HTTP status " + std::to_string(r.status);
  } else if (job.want == Want::Image && !options_.keepImageBytes) {
    if (!options_.decode) {
      r.error = "no image decoder";
    } else {
      DecodedImage d = options_.decode(job.body, options_.maxImageSide);
      if (d.bitmap) {
        r.image = std::move(d.bitmap);
        r.ok = true;
      } else {
        r.error = d.error.empty() ? "not a picture" : d.error;
      }
    }
  } else {
    r.ok = true;
    if (job.want != Want::Nothing) r.body = std::move(job.body);
  }
  inbox_.Publish(job.id, std::move(r));
}

}  // namespace engine::http
