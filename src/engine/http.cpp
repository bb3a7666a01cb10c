#include "engine/http.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/frame_waker.hpp"

namespace engine::http {

std::uint64_t HttpInbox::Expect(Http::Done done) {
  const std::uint64_t id = nextId_++;
  waiting_.emplace(id, std::move(done));
  return id;
}

void HttpInbox::Publish(std::uint64_t id, HttpResult&& result) {
  {
    std::lock_guard lock(mutex_);
    finished_.emplace_back(id, std::move(result));
  }
  WakeFrames();
}

void HttpInbox::Deliver() {
  // Asked every frame: with nothing finished it takes the lock and nothing else (a deque made
  // empty still allocates).
  std::unique_lock lock(mutex_);
  if (finished_.empty()) return;
  std::deque<std::pair<std::uint64_t, HttpResult>> ready;
  ready.swap(finished_);
  lock.unlock();
  for (auto& [id, result] : ready) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) continue;  // abandoned
    Http::Done done = std::move(it->second);
    waiting_.erase(it);
    if (done) done(std::move(result));
  }
}

void OfflineHttp::Get(std::string, Want, Done done) {
  HttpResult failed;
  failed.error = "offline: the game keeps off the network";
  failed.offline = true;
  inbox_.Publish(inbox_.Expect(std::move(done)), std::move(failed));
}

std::string WireUrl(std::string_view url) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // Where the host ends: after it, brackets are data, not an IPv6 address's delimiters.
  std::size_t pathStart = 0;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
    pathStart = std::min(url.find_first_of("/?#", scheme + 3), url.size());
  std::string out;
  out.reserve(url.size());
  bool fragment = false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char ch = url[i];
    const auto c = static_cast<unsigned char>(ch);
    bool encode = c <= 0x20 || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos;
    if (ch == '%') encode = !(i + 2 < url.size() && hex(url[i + 1]) && hex(url[i + 2]));
    if ((ch == '[' || ch == ']') && i >= pathStart) encode = true;
    if (ch == '#') {
      encode = fragment;
      fragment = true;
    }
    if (encode) {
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

}  // namespace engine::http
