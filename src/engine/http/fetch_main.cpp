// tilematch-fetch: the game's network in a process of its own, so that the HTTP and TLS
// libraries take memory only while the game has requests under way. It speaks the framed
// messages of fetch_protocol.hpp on its stdin and stdout, reads nothing else, and ends when its
// stdin closes or the game that started it goes.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/frame_waker.hpp"
#include "engine/http/curl_http.hpp"
#include "engine/http/fetch_protocol.hpp"

namespace {

namespace fetch = engine::http::fetch;

// Exit codes the game may see in its log.
constexpr int kUsage = 64;
constexpr int kGarbled = 65;
constexpr int kSetupFailed = 71;

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // The game is gone or stopped reading: nobody is left to tell.
    if (n <= 0) _exit(0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads into `reader` once; false at end of input or on a read error.
bool ReadSome(fetch::FrameReader& reader) {
  char buf[16384];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    reader.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
  }
}

std::optional<pid_t> ParentFromArgs(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--parent") return std::nullopt;
  const std::string_view s = argv[2];
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), pid);
  if (ec != std::errc() || end != s.data() + s.size() || pid <= 1) return std::nullopt;
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<pid_t> parent = ParentFromArgs(argc, argv);
  if (!parent) {
    std::fprintf(stderr, "tilematch-fetch: started by the game only (--parent PID)\n");
    return kUsage;
  }
  // Dies with the game; a game that went before this line ran is caught by the check after it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return kSetupFailed;
  if (getppid() != *parent) return 0;
  signal(SIGPIPE, SIG_IGN);

  std::string out;
  fetch::AppendHello(out);
  WriteAll(out);

  fetch::FrameReader reader(fetch::kMaxUrlBytes + 64);
  std::string_view payload;
  fetch::FrameReader::Status status;
  while ((status = reader.Next(payload)) == fetch::FrameReader::Status::NeedMore)
    if (!ReadSome(reader)) return 0;
  const auto config = status == fetch::FrameReader::Status::Frame ? fetch::ParseConfig(payload) : std::nullopt;
  if (!config) return kGarbled;

  engine::http::CurlHttp::Options options;
  options.connectTimeoutMs = static_cast<long>(config->connectTimeoutMs);
  options.totalTimeoutMs = static_cast<long>(config->totalTimeoutMs);
  options.maxTextBytes = config->maxTextBytes;
  options.maxImageBytes = config->maxImageBytes;
  options.maxRedirects = static_cast<long>(config->maxRedirects);
  options.keepImageBytes = true;

  const int ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ready < 0) return kSetupFailed;
  // This loop runs the deliveries here: a finished request wakes its poll, as it wakes a
  // window's frames in the game.
  engine::SetFrameWaker([ready] {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(ready, &one, sizeof one);
  });
  engine::http::CurlHttp http(options);

  for (;;) {
    while ((status = reader.Next(payload)) == fetch::FrameReader::Status::Frame) {
      auto get = fetch::ParseGet(payload);
      if (!get) return kGarbled;
      http.Get(std::move(get->url), get->want, [id = get->id](engine::http::HttpResult&& r) {
        std::string frame;
        fetch::AppendResult(frame, {id, r.ok, r.status, std::move(r.error), std::move(r.body)});
        WriteAll(frame);
      });
    }
    if (status == fetch::FrameReader::Status::Garbled) return kGarbled;

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ready, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return kSetupFailed;
    }
    if (fds[1].revents & POLLIN) {
      std::uint64_t n = 0;
      [[maybe_unused]] const ssize_t got = read(ready, &n, sizeof n);
      http.Deliver();
    }
    // The game closes our stdin when it has nothing more to ask; what is still under way is
    // no longer wanted.
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadSome(reader)) return 0;
  }
}
