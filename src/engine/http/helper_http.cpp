#include "engine/http/helper_http.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/http/fetch_protocol.hpp"
#include "engine/log.hpp"

extern char** environ;

namespace engine::http {
namespace {

namespace fetch = engine::http::fetch;
using Clock = std::chrono::steady_clock;

constexpr const char* kHelperName = "tilematch-fetch";
// A helper told to go, or one that closed its end, gets this long to exit before it is killed.
constexpr auto kExitGrace = std::chrono::milliseconds(2000);
// The helper times requests out itself; one that lets a request run this much longer is stuck.
constexpr auto kAnswerGrace = std::chrono::milliseconds(3000);

std::string WaitStatusText(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status));
  return "stopped";
}

// Waits for the child to end, killing it after `grace`; what became of it.
std::string Reap(pid_t pid, std::chrono::milliseconds grace) {
  const auto end = Clock::now() + grace;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WaitStatusText(status);
    if (r < 0 && errno != EINTR) return "gone";
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return "did not exit and was killed";
}

HttpResult Failure(std::string error) {
  HttpResult r;
  r.error = std::move(error);
  return r;
}

}  // namespace

// The worker thread's side of one helper process.
struct HelperHttp::Link {
  pid_t pid = 0;
  int fd = -1;
  std::string out;  // frames not yet written
  std::size_t sent = 0;
  fetch::FrameReader in;
  bool greeted = false;
  explicit Link(std::size_t maxPayload) : in(maxPayload) {}
};

HelperHttp::HelperHttp(Options options) : options_(std::move(options)) {
  if (options_.helper.empty()) options_.helper = FindFetchHelper();
  kick_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  worker_ = std::thread([this] { Work(); });
}

HelperHttp::~HelperHttp() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(kick_, &one, sizeof one);
  worker_.join();
  close(kick_);
}

void HelperHttp::Get(std::string url, Want want, Done done) {
  const std::uint64_t id = inbox_.Expect(std::move(done));
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back({id, want, WireUrl(url)});
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(kick_, &one, sizeof one);
}


void HelperHttp::Publish(std::uint64_t id, HttpResult&& r) { inbox_.Publish(id, std::move(r)); }

void HelperHttp::Work() {
  const std::size_t maxPayload =
      std::max(options_.maxTextBytes, options_.maxImageBytes) + fetch::kMaxErrorBytes + 64;
  std::optional<Link> link;
  struct InFlight {
    Want want;
    Clock::time_point due;  // past this the helper is taken for stuck
  };
  std::unordered_map<std::uint64_t, InFlight> inFlight;  // sent to the helper, not yet answered
  const auto answerWithin = std::chrono::milliseconds(options_.totalTimeoutMs) + kAnswerGrace;
  Clock::time_point lastActivity = Clock::now();
  bool startFailing = false;  // the last start failed and said so in the log

  // Fails what the helper had and lets it go; the next request starts another.
  auto lose = [&](const std::string& what, bool kill) {
    if (kill) ::kill(link->pid, SIGKILL);
    const std::string fate = Reap(link->pid, kExitGrace);
    close(link->fd);
    link.reset();
    pid_ = 0;
    const std::string error = "the network helper " + what + " (" + fate + ")";
    LogWarning(error);
    for (const auto& [id, request] : inFlight) Publish(id, Failure(error));
    inFlight.clear();
  };

  auto start = [&]() -> std::optional<std::string> {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
      return std::string("cannot make its socket: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The socket is its stdin and stdout; nothing else of the game's stays open in it.
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(options_.helper.c_str()), const_cast<char*>("--parent"),
                    const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, options_.helper.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(sv[1]);
    if (rc != 0) {
      close(sv[0]);
      return std::string(std::strerror(rc));
    }
    link.emplace(maxPayload);
    link->pid = pid;
    link->fd = sv[0];
    fetch::AppendConfig(link->out, fetch::ConfigFrom(options_));
    pid_ = pid;
    ++starts_;
    return std::nullopt;
  };

  // Closes the helper's stdin, which tells it to go, and waits for it.
  auto dismiss = [&] {
    shutdown(link->fd, SHUT_WR);
    Reap(link->pid, kExitGrace);
    close(link->fd);
    link.reset();
    pid_ = 0;
  };

  auto flush = [&] {
    while (link && link->sent < link->out.size()) {
      const ssize_t n = send(link->fd, link->out.data() + link->sent, link->out.size() - link->sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // Its end is closed: it is on its way out, and says how as it goes.
      if (n <= 0) return lose("stopped", false);
      link->sent += static_cast<std::size_t>(n);
    }
    if (link) {
      link->out.clear();
      link->sent = 0;
    }
  };

  auto limitFor = [&](Want want) -> std::size_t {
    switch (want) {
      case Want::Text: return options_.maxTextBytes;
      case Want::Image: return options_.maxImageBytes;
      case Want::Nothing: return 0;
    }
    return 0;
  };

  // Turns one whole frame from the helper into a result; false when it makes no sense.
  auto take = [&](std::string_view payload) -> bool {
    if (!link->greeted) {
      const auto version = fetch::ParseHello(payload);
      if (!version || *version != fetch::kVersion) return false;
      link->greeted = true;
      return true;
    }
    auto r = fetch::ParseResult(payload, maxPayload);
    if (!r) return false;
    const auto it = inFlight.find(r->id);
    if (it == inFlight.end() || r->body.size() > limitFor(it->second.want)) return false;
    const Want want = it->second.want;
    inFlight.erase(it);
    lastActivity = Clock::now();
    HttpResult result;
    result.status = r->status;
    if (!r->ok) {
      result.error = r->error.empty() ? "failed" : std::move(r->error);
    } else if (want == Want::Image) {
      if (!options_.decode) {
        result.error = "no image decoder";
      } else {
        DecodedImage d = options_.decode(r->body, options_.maxImageSide);
        if (d.bitmap) {
          result.image = std::move(d.bitmap);
          result.ok = true;
        } else {
          result.error = d.error.empty() ? "not a picture" : d.error;
        }
      }
    } else {
      result.ok = true;
      if (want == Want::Text) result.body = std::move(r->body);
    }
    Publish(r->id, std::move(result));
    return true;
  };

  auto receive = [&] {
    char buf[65536];
    while (link) {
      const ssize_t n = recv(link->fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return lose("stopped", false);
      link->in.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      std::string_view payload;
      fetch::FrameReader::Status status;
      while ((status = link->in.Next(payload)) == fetch::FrameReader::Status::Frame)
        if (!take(payload)) return lose("sent a garbled message", true);
      if (status == fetch::FrameReader::Status::Garbled) return lose("sent a garbled message", true);
    }
  };

  std::vector<Request> fresh;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      fresh.swap(incoming_);
    }
    for (Request& req : fresh) {
      // The helper takes such an address for a garbled message and would fail the others too.
      if (req.url.size() > fetch::kMaxUrlBytes) {
        Publish(req.id, Failure("the address is longer than " + std::to_string(fetch::kMaxUrlBytes) + " bytes"));
        continue;
      }
      if (!link) {
        if (auto failed = start()) {
          const std::string error = "cannot start the network helper " + options_.helper + ": " + *failed;
          // One line for a helper that is not there, not one per request.
          if (!startFailing) LogWarning(error);
          startFailing = true;
          Publish(req.id, Failure(error));
          continue;
        }
        startFailing = false;
      }
      fetch::AppendGet(link->out, {req.id, req.want, std::move(req.url)});
      lastActivity = Clock::now();
      inFlight.emplace(req.id, InFlight{req.want, lastActivity + answerWithin});
    }
    fresh.clear();
    if (link) flush();

    // Sleeps until the helper has been idle long enough to go, or an answer is overdue.
    int timeout = -1;
    if (link) {
      std::optional<Clock::time_point> next;
      if (inFlight.empty() && link->out.empty()) next = lastActivity + options_.idle;
      for (const auto& [id, request] : inFlight)
        if (!next || request.due < *next) next = request.due;
      if (next) {
        const auto left = *next - Clock::now();
        if (left <= Clock::duration::zero()) {
          if (inFlight.empty())
            dismiss();
          else
            lose("did not answer in time", true);
          continue;
        }
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      }
    }
    pollfd fds[2] = {{kick_, POLLIN, 0}, {link ? link->fd : -1, 0, 0}};
    if (link) fds[1].events = static_cast<short>(POLLIN | (link->out.empty() ? 0 : POLLOUT));
    if (poll(fds, link ? 2 : 1, timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      std::uint64_t n = 0;
      [[maybe_unused]] const ssize_t got = read(kick_, &n, sizeof n);
    }
    if (link && (fds[1].revents & POLLOUT)) flush();
    if (link && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) receive();
  }
  // The game is closing the network: whatever is still under way goes unanswered. A helper with
  // requests in flight may sit in a name lookup that its exit would wait for; nothing it holds
  // needs saving, so it is not waited for.
  if (link && !inFlight.empty()) ::kill(link->pid, SIGKILL);
  if (link) dismiss();
}

std::string FindFetchHelper() {
  if (const char* named = std::getenv("TILEMATCH_FETCH"); named && *named) return named;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::path(".") : exe.parent_path();
  const std::filesystem::path beside = dir / kHelperName;
  const std::filesystem::path installed = (dir / TM_FETCH_HELPER_DIR / kHelperName).lexically_normal();
  for (const auto& p : {beside, installed})
    if (access(p.c_str(), X_OK) == 0) return p.string();
  return beside.string();
}

}  // namespace engine::http
