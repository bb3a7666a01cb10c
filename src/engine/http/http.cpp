#include "engine/http/http.hpp"

#include <cstdio>

namespace engine {

std::string WireUrl(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

void HttpGet::await_suspend(Routine::Handle h) {
  Timeline* timeline = h.promise().timeline;
  const std::uint64_t id = h.promise().id;
  auto slot = result;
  // The routine may be gone by delivery (its owner destroyed, the scene changed): the timeline
  // then ignores the wake for an id it no longer knows.
  http->Get(url, want, [timeline, id, slot](HttpResult&& r) {
    *slot = std::move(r);
    timeline->ResumeAt(id, timeline->Now());
  });
}

HttpResult HttpGet::await_resume() {
  if (!http) {
    HttpResult r;
    r.error = "no network service";
    return r;
  }
  return std::move(*result);
}

}  // namespace engine
