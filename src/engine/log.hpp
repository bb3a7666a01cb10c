#pragma once
// The debug log: one line per call to standard error, or to a sink that tests install.
// Lines often carry text from outside (feed bodies, server messages, file contents): control
// characters and bytes that are not UTF-8 are written as escapes ("\x1b", "\n"), so that no
// line can forge another, clear the terminal, retitle its window or read backwards. Outside text
// goes in through QuoteOutside (outside_text.hpp), which also bounds its length.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

/// Writes one line to the debug log, escaped as below.
void Log(std::string_view line);
/// Replaces the sink (empty: back to standard error). Returns the previous sink.
LogSink SetLogSink(LogSink sink);

/// The line as the log writes it: valid UTF-8 without a character that could rule a terminal
/// (EscapeForTerminal, Log notation: "\n", "\r", "\t", "\xNN" for each byte of a control, a
/// text-reordering control or a malformed sequence). Everything else, backslashes included,
/// stays as it is.
std::string EscapeLogLine(std::string_view line);

}  // namespace engine
