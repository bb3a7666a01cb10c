#pragma once
// The debug log: one line per call to standard error, or to a sink that tests install.
// Lines often carry text from outside (feed bodies, server messages, file contents): control
// characters and bytes that are not UTF-8 are written as escapes ("\x1b", "\n"), so that no
// line can forge another, clear the terminal, retitle its window or read backwards. Outside text
// goes in through QuoteOutside (outside_text.hpp), which also bounds its length.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

/// How much a line matters. Standard error shows warnings and errors unless the player asks for
/// more (--verbose, or TILEMATCH_LOG=debug); the game's diagnostic lines are debug lines.
enum class LogLevel { Debug, Warning, Error };

/// Writes one debug line, escaped as below.
void Log(std::string_view line);
/// Something the player may want to know about: a file that cannot be kept, a missing device.
void LogWarning(std::string_view line);
/// Something that stops a part of the game from working at all.
void LogError(std::string_view line);
void LogAt(LogLevel level, std::string_view line);
/// The least level written to standard error. Until set, TILEMATCH_LOG ("debug", "warning",
/// "error") decides, else warnings.
void SetLogLevel(LogLevel least);
LogLevel CurrentLogLevel();
/// "debug", "warning" or "error" (any case); nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view name);
/// Replaces the sink (empty: back to standard error). Returns the previous sink. A sink sees
/// every line whatever the level.
LogSink SetLogSink(LogSink sink);

/// The line as the log writes it: valid UTF-8 without a character that could rule a terminal
/// (EscapeForTerminal, Log notation: "\n", "\r", "\t", "\xNN" for each byte of a control, a
/// text-reordering control or a malformed sequence). Everything else, backslashes included,
/// stays as it is.
std::string EscapeLogLine(std::string_view line);

}  // namespace engine
