#include "engine/log.hpp"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
LogSink g_sink;

void Hex(std::string& out, unsigned char b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
}

/// Length of the well-formed UTF-8 sequence at `s[i]`, 0 when it is malformed (overlong forms,
/// surrogates and code points past U+10FFFF included); sets `cp`.
std::size_t Utf8At(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) cp = b & 0x1F, len = 2;
  else if (b >= 0xE0 && b <= 0xEF) cp = b & 0x0F, len = 3;
  else if (b >= 0xF0 && b <= 0xF4) cp = b & 0x07, len = 4;
  else return 0;
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

}  // namespace

std::string EscapeLogLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8At(line, i, cp);
    if (len == 0) {
      Hex(out, static_cast<unsigned char>(line[i++]));
      continue;
    }
    if (cp == '\n') out += "\\n";
    else if (cp == '\r') out += "\\r";
    else if (cp == '\t') out += "\\t";
    else if (cp < 0x20 || cp == 0x7F) Hex(out, static_cast<unsigned char>(cp));
    else if (cp >= 0x80 && cp <= 0x9F) {  // C1 controls: their UTF-8 bytes, one escape each
      Hex(out, static_cast<unsigned char>(line[i]));
      Hex(out, static_cast<unsigned char>(line[i + 1]));
    } else out.append(line.substr(i, len));
    i += len;
  }
  return out;
}

namespace {
constexpr int kLevelUnset = -1;
std::atomic<int> g_least{kLevelUnset};

LogLevel LevelFromEnvironment() {
  const char* v = std::getenv("TILEMATCH_LOG");
  if (v && *v) {
    if (auto level = ParseLogLevel(v)) return *level;
    std::fprintf(stderr, "TILEMATCH_LOG=%s is none of debug, warning, error; showing warnings\n", EscapeLogLine(v).c_str());
  }
  return LogLevel::Warning;
}
}  // namespace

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
    g_least.compare_exchange_strong(expected, static_cast<int>(LevelFromEnvironment()));
    least = g_least.load();
  }
  return static_cast<LogLevel>(least);
}

void LogAt(LogLevel level, std::string_view raw) {
  const LogLevel least = CurrentLogLevel();
  std::lock_guard lock(g_mutex);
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
  std::swap(g_sink, sink);
  return sink;
}

}  // namespace engine
