#include "engine/log.hpp"

#include <cstdio>
#include <mutex>

#include "engine/outside_text.hpp"

namespace engine {
namespace {
std::mutex g_mutex;
LogSink g_sink;

}  // namespace

std::string EscapeLogLine(std::string_view line) { return EscapeForTerminal(line, EscapeNotation::Log); }

void Log(std::string_view raw) {
  const std::string line = EscapeLogLine(raw);
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    g_sink(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  std::swap(g_sink, sink);
  return sink;
}

}  // namespace engine
