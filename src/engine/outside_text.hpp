#pragma once
// Text from outside the game (a server's answer, a feed's values, a file, the store) on its way
// to a terminal: the log, and the commands that print what the store or a language file holds.
// One rule says which characters never reach a terminal raw, whatever notation writes them:
// C0 controls, DEL, C1 controls, the controls that reorder text (U+202A to U+202E, U+2066 to
// U+2069), and bytes that are not UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// How escapes are written.
enum class EscapeNotation {
  /// Log lines: "\n", "\r", "\t", each byte of anything else escaped as "\xNN"; backslashes stay.
  Log,
  /// One value per line or column (the store listings): as Log, and "\\" for a backslash, so
  /// that the text reads back unambiguously.
  Listing,
  /// Inside a JSON string: "\"", "\\", "\n", "\r", "\t", "\u00XX" and "\u202E" forms; bytes
  /// that are not UTF-8 become "\ufffd".
  Json,
};

/// Length of the well-formed UTF-8 sequence at `s[i]`, 0 when it is malformed; sets `cp`.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp);

/// Whether a code point must not reach a terminal raw.
bool IsTerminalControl(std::uint32_t cp);

/// The text with every character of the rule above escaped in the given notation.
std::string EscapeForTerminal(std::string_view text, EscapeNotation notation = EscapeNotation::Log);

/// The most a quoted text adds to a log line, escapes included.
inline constexpr std::size_t kMaxQuotedBytes = 4096;

/// Outside text for a log line: escaped (Log notation) and, when that comes to more than `limit`
/// bytes, cut at a character's end and followed by "... (1,843,200 bytes)", the whole text's
/// length.
std::string QuoteOutside(std::string_view text, std::size_t limit = kMaxQuotedBytes);

/// 1843200 as "1,843,200".
std::string GroupedNumber(std::uint64_t n);

}  // namespace engine
