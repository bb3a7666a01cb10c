/*
 * Sends each log line, escaped, to one place: the installed sink if there is one, otherwise
 * standard error. The level filters only standard error, and is read from the environment on first
 * use unless SetLogLevel came earlier. One mutex guards the sink and the writing, while the level
 * is atomic.
 */
#include "engine/log.hpp"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/outside_text.hpp"

namespace engine {
namespace {
// Standard error is the process's, so are the sink and the level; every thread logs through them.
std::mutex g_mutex;
LogSink g_sink;
constexpr int kLevelUnset = -1;
std::atomic<int> g_least{kLevelUnset};

LogLevel LevelFromEnvironment() {
  const char* v = std::getenv("TILEMATCH_LOG");
  if (v && *v) {
    if (auto level = ParseLogLevel(v)) return *level;
    // Written directly, since LogAt would ask for the still unset level and end up here again
    // without end.
    std::fprintf(stderr, "TILEMATCH_LOG=%s is none of debug, warning, error; showing warnings\n", EscapeLogLine(v).c_str());
  }
  return LogLevel::Warning;
}
}  // namespace

std::string EscapeLogLine(std::string_view line) { return EscapeForTerminal(line, EscapeNotation::Log); }

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "debug") return LogLevel::Debug;
  if (n == "warning") return LogLevel::Warning;
  if (n == "error") return LogLevel::Error;
  return std::nullopt;
}

void SetLogLevel(LogLevel least) { g_least.store(static_cast<int>(least)); }

LogLevel CurrentLogLevel() {
  int least = g_least.load();
  if (least == kLevelUnset) {
    // Two threads may both read the environment; they read the same.
    int expected = kLevelUnset;
    // If SetLogLevel stored a level meanwhile, the exchange fails and the reload below returns
    // that level.
    g_least.compare_exchange_strong(expected, static_cast<int>(LevelFromEnvironment()));
    least = g_least.load();
  }
  return static_cast<LogLevel>(least);
}

void LogAt(LogLevel level, std::string_view raw) {
  const LogLevel least = CurrentLogLevel();
  std::lock_guard lock(g_mutex);
  // A sink gets lines of every level. It runs under the mutex, so it must not log or call
  // SetLogSink itself.
  if (g_sink) {
    g_sink(EscapeLogLine(raw));
    return;
  }
  if (level < least) return;
  std::fprintf(stderr, "%s\n", EscapeLogLine(raw).c_str());
}

void Log(std::string_view line) { LogAt(LogLevel::Debug, line); }
void LogWarning(std::string_view line) { LogAt(LogLevel::Warning, line); }
void LogError(std::string_view line) { LogAt(LogLevel::Error, line); }

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  // After the swap the parameter holds the previous sink, empty if none was set.
  std::swap(g_sink, sink);
  return sink;
}

}  // namespace engine
