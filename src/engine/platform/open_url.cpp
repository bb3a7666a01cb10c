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

namespace engine {
namespace {

std::mutex g_mutex;
ProgramLauncher g_launcher;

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
    Log("OpenUrl: could not start a thread to collect the launched program");
  }
}

}  // namespace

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
    Log("OpenUrl: could not start " + argv[0] + ": " + std::strerror(rc));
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

bool OpenUrl(std::string_view url) {
  switch (ClassifyUrl(url)) {
    case UrlKind::Refused:
      Log("OpenUrl: refused \"" + Printable(url) + "\": only http, https and market links are opened");
      return false;
    case UrlKind::Store:
      // A desktop has no store app for market links, and guessing a web store page would send
      // the player to a page for an identifier that may not be published there.
      Log("OpenUrl: no store on this platform for \"" + Printable(url) + "\", not opened");
      return false;
    case UrlKind::Web:
      break;
  }
  ProgramLauncher launcher;
  {
    std::lock_guard lock(g_mutex);
    launcher = g_launcher;
  }
  const std::vector<std::string> argv = {"xdg-open", std::string(url)};
  return launcher ? launcher(argv) : SpawnDetached(argv);
}

}  // namespace engine
