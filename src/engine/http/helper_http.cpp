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

// The worker thread's loop: takes requests in, keeps one helper running while they come, and
// turns its answers into results.
class HelperHttp::Worker {
 public:
  explicit Worker(HelperHttp& owner)
      : owner_(owner),
        options_(owner.options_),
        maxPayload_(std::max(options_.maxTextBytes, options_.maxImageBytes) + fetch::kMaxErrorBytes + 64),
        answerWithin_(std::chrono::milliseconds(options_.totalTimeoutMs) + kAnswerGrace) {}

  void Run() {
    std::vector<Request> fresh;
    for (;;) {
      {
        std::lock_guard lock(owner_.mutex_);
        if (owner_.stop_) break;
        fresh.swap(owner_.incoming_);
      }
      for (Request& req : fresh) Send(req);
      fresh.clear();
      if (link_) Flush();
      const std::optional<int> timeout = Timeout();
      if (!timeout) continue;
      if (!Wait(*timeout)) break;
    }
    // The game is closing the network: whatever is still under way goes unanswered. A helper
    // with requests in flight may sit in a name lookup that its exit would wait for; nothing it
    // holds needs saving, so it is not waited for.
    if (link_ && !inFlight_.empty()) ::kill(link_->pid, SIGKILL);
    if (link_) Dismiss();
  }

 private:
  struct InFlight {
    Want want;
    Clock::time_point due;  // past this the helper is taken for stuck
  };

  // Queues one request for the helper, starting one if none runs.
  void Send(Request& req) {
    // The helper takes such an address for a garbled message and would fail the others too.
    if (req.url.size() > fetch::kMaxUrlBytes) {
      owner_.Publish(req.id, Failure("the address is longer than " + std::to_string(fetch::kMaxUrlBytes) + " bytes"));
      return;
    }
    if (!link_) {
      if (auto failed = Start()) {
        const std::string error = "cannot start the network helper " + options_.helper + ": " + *failed;
        // One line for a helper that is not there, not one per request.
        if (!startFailing_) LogWarning(error);
        startFailing_ = true;
        owner_.Publish(req.id, Failure(error));
        return;
      }
      startFailing_ = false;
    }
    fetch::AppendGet(link_->out, {req.id, req.want, std::move(req.url)});
    lastActivity_ = Clock::now();
    inFlight_.emplace(req.id, InFlight{req.want, lastActivity_ + answerWithin_});
  }

  // Spawns the helper on a fresh socket; what went wrong, if anything.
  std::optional<std::string> Start() {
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
    link_.emplace(maxPayload_);
    link_->pid = pid;
    link_->fd = sv[0];
    fetch::AppendConfig(link_->out, fetch::ConfigFrom(options_));
    owner_.pid_ = pid;
    ++owner_.starts_;
    return std::nullopt;
  }

  // Fails what the helper had and lets it go; the next request starts another.
  void Lose(const std::string& what, bool kill) {
    if (kill) ::kill(link_->pid, SIGKILL);
    const std::string fate = Reap(link_->pid, kExitGrace);
    close(link_->fd);
    link_.reset();
    owner_.pid_ = 0;
    const std::string error = "the network helper " + what + " (" + fate + ")";
    LogWarning(error);
    for (const auto& [id, request] : inFlight_) owner_.Publish(id, Failure(error));
    inFlight_.clear();
  }

  // Closes the helper's stdin, which tells it to go, and waits for it.
  void Dismiss() {
    shutdown(link_->fd, SHUT_WR);
    Reap(link_->pid, kExitGrace);
    close(link_->fd);
    link_.reset();
    owner_.pid_ = 0;
  }

  void Flush() {
    while (link_ && link_->sent < link_->out.size()) {
      const ssize_t n = send(link_->fd, link_->out.data() + link_->sent, link_->out.size() - link_->sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // Its end is closed: it is on its way out, and says how as it goes.
      if (n <= 0) return Lose("stopped", false);
      link_->sent += static_cast<std::size_t>(n);
    }
    if (link_) {
      link_->out.clear();
      link_->sent = 0;
    }
  }

  std::size_t LimitFor(Want want) const {
    switch (want) {
      case Want::Text: return options_.maxTextBytes;
      case Want::Image: return options_.maxImageBytes;
      case Want::Nothing: return 0;
    }
    return 0;
  }

  // Turns one whole frame from the helper into a result; false when it makes no sense.
  bool Take(std::string_view payload) {
    if (!link_->greeted) {
      const auto version = fetch::ParseHello(payload);
      if (!version || *version != fetch::kVersion) return false;
      link_->greeted = true;
      return true;
    }
    auto r = fetch::ParseResult(payload, maxPayload_);
    if (!r) return false;
    const auto it = inFlight_.find(r->id);
    if (it == inFlight_.end() || r->body.size() > LimitFor(it->second.want)) return false;
    const Want want = it->second.want;
    inFlight_.erase(it);
    lastActivity_ = Clock::now();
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
    owner_.Publish(r->id, std::move(result));
    return true;
  }

  void Receive() {
    char buf[65536];
    while (link_) {
      const ssize_t n = recv(link_->fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return Lose("stopped", false);
      link_->in.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      std::string_view payload;
      fetch::FrameReader::Status status;
      while ((status = link_->in.Next(payload)) == fetch::FrameReader::Status::Frame)
        if (!Take(payload)) return Lose("sent a garbled message", true);
      if (status == fetch::FrameReader::Status::Garbled) return Lose("sent a garbled message", true);
    }
  }

  // How long to sleep: until the helper has been idle long enough to go, or an answer is
  // overdue (-1: until woken). Nothing when that moment has come, and the helper was let go.
  std::optional<int> Timeout() {
    if (!link_) return -1;
    std::optional<Clock::time_point> next;
    if (inFlight_.empty() && link_->out.empty()) next = lastActivity_ + options_.idle;
    for (const auto& [id, request] : inFlight_)
      if (!next || request.due < *next) next = request.due;
    if (!next) return -1;
    const auto left = *next - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (inFlight_.empty())
        Dismiss();
      else
        Lose("did not answer in time", true);
      return std::nullopt;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }

  // Sleeps on the kick and the helper's socket, then serves the socket; false when poll fails.
  bool Wait(int timeout) {
    pollfd fds[2] = {{owner_.kick_, POLLIN, 0}, {link_ ? link_->fd : -1, 0, 0}};
    if (link_) fds[1].events = static_cast<short>(POLLIN | (link_->out.empty() ? 0 : POLLOUT));
    if (poll(fds, link_ ? 2 : 1, timeout) < 0 && errno != EINTR) return false;
    if (fds[0].revents & POLLIN) {
      std::uint64_t n = 0;
      [[maybe_unused]] const ssize_t got = read(owner_.kick_, &n, sizeof n);
    }
    if (link_ && (fds[1].revents & POLLOUT)) Flush();
    if (link_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) Receive();
    return true;
  }

  HelperHttp& owner_;
  const Options& options_;
  const std::size_t maxPayload_;
  const std::chrono::milliseconds answerWithin_;
  std::optional<Link> link_;
  std::unordered_map<std::uint64_t, InFlight> inFlight_;  // sent to the helper, not yet answered
  Clock::time_point lastActivity_ = Clock::now();
  bool startFailing_ = false;  // the last start failed and said so in the log
};

HelperHttp::HelperHttp(Options options) : options_(std::move(options)) {
  if (options_.helper.empty()) options_.helper = FindFetchHelper();
  kick_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  worker_ = std::thread([this] { Worker(*this).Run(); });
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
