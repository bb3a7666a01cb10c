#pragma once
// Opening a link in the player's browser or store. The game never learns whether it opened.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Starts a program given as argv (argv[0] looked up on PATH); true when it was started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

/// The real launcher: posix_spawnp without a shell, stdin from /dev/null, its own process
/// group. The child is reaped in the background, never waited for by the caller.
bool SpawnDetached(const std::vector<std::string>& argv);

/// Replaces the launcher OpenUrl uses (empty: back to SpawnDetached). Returns the previous one.
ProgramLauncher SetUrlLauncher(ProgramLauncher launcher);

enum class UrlKind {
  Web,      ///< http:// or https:// with a host
  Store,    ///< market://...
  Refused,  ///< any other scheme, or a malformed link
};
/// Schemes are matched without regard to case. Whitespace and control characters are refused.
UrlKind ClassifyUrl(std::string_view url);

/// Web links go to "xdg-open" through the launcher. Store links have no store to go to on the
/// desktop and are only logged. Everything else is refused with a log line. True when a
/// program was started for the link.
bool OpenUrl(std::string_view url);

}  // namespace engine
