#pragma once
// The debug log: one line per call to standard error, or to a sink that tests install.
// Lines often carry text from outside (feed bodies, server messages, file contents): control
// characters and bytes that are not UTF-8 are written as escapes ("\x1b", "\n"), so that no
// line can forge another, clear the terminal or retitle its window.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

/// Writes one line to the debug log, escaped as below.
void Log(std::string_view line);
/// Replaces the sink (empty: back to standard error). Returns the previous sink.
LogSink SetLogSink(LogSink sink);

/// The line as the log writes it: valid UTF-8 without control characters. Line feed, carriage
/// return and tab become "\n", "\r", "\t"; other controls (C0, DEL, C1) and each byte of a
/// malformed sequence become "\xNN". Everything else, backslashes included, stays as it is.
std::string EscapeLogLine(std::string_view line);

}  // namespace engine
