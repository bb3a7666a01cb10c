/*
 * Carries requests over to the page's fetch and brings their ends back as results. Get books a
 * callback in the inbox and starts tm_http_start, which runs on in the browser's event loop after
 * Get has returned. When the fetch ends it calls tm_http_finished, which takes over the buffers
 * and looks the backend up in Live() before touching it. Finished then settles success or error
 * and publishes to the inbox.
 */
#include "engine/http/browser_http.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <set>

namespace engine::http {
namespace {

// The backends alive: a fetch that ends after its backend went finds no one to tell.
std::set<BrowserHttp*>& Live() {
  static std::set<BrowserHttp*> live;
  return live;
}

bool WebScheme(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace
}  // namespace engine::http

extern "C" {
// Called by the page's fetch when request `id` of `backend` ends: the status (0 when no answer
// came), the body (malloc'd, handed over) and an error text (empty when the answer came whole).
EMSCRIPTEN_KEEPALIVE void tm_http_finished(void* backend, double id, int want, int status, char* body,
                                           int bodyLength, char* error) {
  auto* self = static_cast<engine::http::BrowserHttp*>(backend);
  // The body is copied by length because it may hold zero bytes; the error text ends at its
  // terminator. Both buffers are freed before the lookup below, so a backend that is gone leaks
  // nothing.
  std::string b = body ? std::string(body, static_cast<std::size_t>(bodyLength)) : std::string();
  std::string e = error ? std::string(error) : std::string();
  std::free(body);
  std::free(error);
  if (!engine::http::Live().count(self)) return;
  self->Finished(static_cast<std::uint64_t>(id), static_cast<engine::http::Http::Want>(want), status, std::move(b),
                 std::move(e));
}
}

// The fetch itself: reads the body as a stream so that an answer over the cap is cut off rather
// than held whole, and aborts at the total timeout.
EM_JS(void, tm_http_start, (void* backend, double id, int want, const char* url, double limit, double timeoutMs), {
  const address = UTF8ToString(url);
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
  const finish = (status, bytes, error) => {
    clearTimeout(timer);
    let body = 0;
    let length = 0;
    if (bytes && bytes.length) {
      body = _malloc(bytes.length);
      // HEAPU8 is read only after _malloc, which may replace that view if the heap has to grow.
      HEAPU8.set(bytes, body);
      length = bytes.length;
    }
    let err = 0;
    if (error) {
      const n = lengthBytesUTF8(error) + 1;
      err = _malloc(n);
      stringToUTF8(error, err, n);
    }
    _tm_http_finished(backend, id, want, status, body, length, err);
  };
  (async () => {
    let status = 0;
    try {
      // The timer runs until finish clears it, so the timeout covers reading the body as well as
      // waiting for the headers.
      const response = await fetch(address, {signal: controller.signal, redirect: "follow", credentials: "omit"});
      status = response.status;
      const reader = response.body ? response.body.getReader() : null;
      const parts = [];
      let total = 0;
      while (reader) {
        const {done, value} = await reader.read();
        if (done) break;
        total += value.length;
        // Checked before the chunk is kept: with a limit of 100, chunks of 60 and 40 pass, while
        // 60 and 50 make 110 and end the request.
        if (total > limit) {
          controller.abort();
          finish(status, null, "the answer is larger than " + limit + " bytes");
          return;
        }
        parts.push(value);
      }
      const bytes = new Uint8Array(total);
      let at = 0;
      for (const p of parts) { bytes.set(p, at); at += p.length; }
      finish(status, bytes, "");
    } catch (e) {
      // The flag tells the timer's abort from other failures. The status is still 0 if no headers
      // came, but keeps its value if the body broke off later.
      finish(status, null, timedOut ? "timed out after " + timeoutMs + " ms" : String(e && e.message ? e.message : e));
    }
  })();
});

namespace engine::http {

BrowserHttp::BrowserHttp(Options options) : options_(std::move(options)) { Live().insert(this); }

BrowserHttp::~BrowserHttp() { Live().erase(this); }

void BrowserHttp::Get(std::string url, Want want, Done done) {
  // Booked before the scheme check, so a refused address also gets its result through the inbox
  // and not from inside Get.
  const std::uint64_t id = inbox_.Expect(std::move(done));
  if (!WebScheme(url)) {
    HttpResult r;
    r.error = "only http and https addresses are fetched";
    inbox_.Publish(id, std::move(r));
    return;
  }
  const std::string wire = WireUrl(url);
  const std::size_t limit = want == Want::Image ? options_.maxImageBytes : options_.maxTextBytes;
  // The address may live in a local because UTF8ToString copies it before this call returns. The
  // id travels as a double, exact up to 2^53.
  tm_http_start(this, static_cast<double>(id), static_cast<int>(want), wire.c_str(), static_cast<double>(limit),
                static_cast<double>(options_.totalTimeoutMs));
}

void BrowserHttp::Finished(std::uint64_t id, Want want, long status, std::string body, std::string error) {
  HttpResult r;
  r.status = status;
  // A transport error wins over the status: an answer cut off at the cap may carry 200 and still
  // has to fail.
  if (!error.empty()) {
    r.error = std::move(error);
  } else if (status < 200 || status > 299) {
    r.error = "HTTP status " + std::to_string(status);
  } else if (want == Want::Image && !options_.keepImageBytes) {
    if (!options_.decode) {
      r.error = "no image decoder";
    } else {
      DecodedImage d = options_.decode(body, options_.maxImageSide);
      if (d.bitmap) {
        r.ok = true;
        r.image = std::move(d.bitmap);
      } else {
        r.error = d.error.empty() ? "not a picture" : d.error;
      }
    }
  } else {
    r.ok = true;
    if (want != Want::Nothing) r.body = std::move(body);
  }
  inbox_.Publish(id, std::move(r));
}

}  // namespace engine::http
