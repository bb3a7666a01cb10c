#include "engine/platform/open_url.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log.hpp"

extern char** environ;

namespace engine::platform {
namespace {

// How this desktop starts programs and which schemes it handles: the process's, not a run's,
// set by the front end (or a test) and read from any thread under the lock.
std::mutex g_mutex;
ProgramLauncher g_launcher;
SchemeHandlerProbe g_probe;

// Longer than any link the game builds; a cap keeps a broken feed from handing the
// desktop a megabyte of argument.
constexpr std::size_t kMaxUrlLength = 8192;

std::string Printable(std::string_view url) {
  std::string out;
  for (char c : url.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (url.size() > 200) out += "...";
  return out;
}

void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until the game exits; it holds no resources.
    LogWarning("OpenUrl: could not start a thread to collect the launched program");
  }
}

/// The value of one query key ("id") of a link, as it stands in the link.
std::string_view QueryValue(std::string_view url, std::string_view key) {
  const std::size_t q = url.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = url.substr(q + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
      return pair.substr(key.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// An application id as stores and software centres spell them: letters, digits, '.', '_', '-'.
bool IsApplicationId(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

/// What is searched for goes into a query as it came (the link is a URL already); characters that
/// would end the query or the value are refused.
bool IsQueryValue(std::string_view v) {
  return !v.empty() && v.find_first_of("#&?") == std::string_view::npos;
}

/// Runs argv with stdout to a pipe and returns what it printed (nullopt: it could not run or failed).
std::optional<std::string> Capture(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n;
    // A handler's name is one short line; more is not an answer worth reading on.
    while (out.size() < 4096 && ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

bool DesktopHandlesScheme(std::string_view scheme) {
  const auto out = Capture({"xdg-mime", "query", "default", "x-scheme-handler/" + std::string(scheme)});
  return out && out->find_first_not_of(" \t\r\n") != std::string::npos;
}

SchemeHandlerProbe SetSchemeHandlerProbe(SchemeHandlerProbe probe) {
  std::lock_guard lock(g_mutex);
  std::swap(g_probe, probe);
  return probe;
}

std::optional<std::string> DesktopStoreLink(std::string_view marketUrl, bool softwareCentre,
                                            const StoreWebPages& pages) {
  constexpr std::string_view kScheme = "market://";
  if (Lower(marketUrl.substr(0, kScheme.size())) != kScheme) return std::nullopt;
  const std::string_view rest = marketUrl.substr(kScheme.size());
  const std::string what = Lower(rest.substr(0, rest.find_first_of("/?#")));
  if (what == "details") {
    const std::string_view id = QueryValue(rest, "id");
    if (!IsApplicationId(id)) return std::nullopt;
    return softwareCentre ? "appstream://" + std::string(id) : pages.details + std::string(id);
  }
  if (what == "search") {
    std::string_view term = QueryValue(rest, "q");
    if (term.empty()) term = QueryValue(rest, "id");
    if (!IsQueryValue(term)) return std::nullopt;
    return pages.search + std::string(term);
  }
  return std::nullopt;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The browser must not inherit the game's blocked or ignored signals, nor die with the
  // game's terminal on Ctrl+C.
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&reset, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &reset);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    LogWarning("OpenUrl: could not start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  ReapInBackground(pid);
  return true;
}

ProgramLauncher SetUrlLauncher(ProgramLauncher launcher) {
  std::lock_guard lock(g_mutex);
  std::swap(g_launcher, launcher);
  return launcher;
}

UrlKind ClassifyUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return UrlKind::Refused;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return UrlKind::Refused;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return UrlKind::Refused;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//" || rest.size() == 2) return UrlKind::Refused;
  if (scheme == "market") return UrlKind::Store;
  if (scheme != "http" && scheme != "https") return UrlKind::Refused;
  // An authority must follow: "https:///x" or "https://?q" names no host.
  const char first = rest[2];
  if (first == '/' || first == '?' || first == '#') return UrlKind::Refused;
  return UrlKind::Web;
}

namespace {
bool SoftwareCentre() {
  SchemeHandlerProbe probe;
  {
    std::lock_guard lock(g_mutex);
    probe = g_probe;
  }
  if (probe) return probe("appstream");
  // The desktop's answer does not change within a run; asking costs a program start.
  static const bool answer = DesktopHandlesScheme("appstream");
  return answer;
}
}  // namespace

bool OpenUrl(std::string_view url) {
  std::string target(url);
  switch (ClassifyUrl(url)) {
    case UrlKind::Refused:
      LogWarning("OpenUrl: refused \"" + Printable(url) + "\": only http, https and market links are opened");
      return false;
    case UrlKind::Store: {
      auto link = DesktopStoreLink(url, SoftwareCentre());
      if (!link) {
        LogWarning("OpenUrl: refused \"" + Printable(url) + "\": the store link names no application or search");
        return false;
      }
      target = std::move(*link);
      break;
    }
    case UrlKind::Web:
      break;
  }
  ProgramLauncher launcher;
  {
    std::lock_guard lock(g_mutex);
    launcher = g_launcher;
  }
  const std::vector<std::string> argv = {"xdg-open", target};
  return launcher ? launcher(argv) : SpawnDetached(argv);
}

}  // namespace engine::platform
