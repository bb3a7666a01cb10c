#include "engine/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
LogSink g_sink;
}  // namespace

void Log(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    g_sink(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  std::swap(g_sink, sink);
  return sink;
}

}  // namespace engine
