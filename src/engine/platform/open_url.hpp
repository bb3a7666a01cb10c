#pragma once
// Opening a link in the player's browser or software centre.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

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

/// Answers whether the desktop has a program for links of a scheme ("appstream").
using SchemeHandlerProbe = std::function<bool(std::string_view scheme)>;

/// The real probe: "xdg-mime query default x-scheme-handler/SCHEME" names a program.
bool DesktopHandlesScheme(std::string_view scheme);

/// Replaces the probe OpenUrl uses (empty: back to DesktopHandlesScheme, asked once a run).
/// Returns the previous one.
SchemeHandlerProbe SetSchemeHandlerProbe(SchemeHandlerProbe probe);

/// The store's web pages, for a desktop without a software centre.
struct StoreWebPages {
  std::string details = "https://play.google.com/store/apps/details?id=";  ///< + the application id
  std::string search = "https://play.google.com/store/search?c=apps&q=";   ///< + what is searched for
};

/// What a store link opens on the desktop: "market://details?id=ID" becomes "appstream://ID" when
/// a software centre handles that scheme, else the store's web page for ID; "market://search?id=X"
/// (or "?q=X") becomes the store's web search for X (a software centre has no link for a search).
/// Nullopt for a store link that names nothing to show (no id, an id with odd characters).
std::optional<std::string> DesktopStoreLink(std::string_view marketUrl, bool softwareCentre,
                                            const StoreWebPages& pages = {});

/// Web links go to "xdg-open" through the launcher; store links too, as DesktopStoreLink turns
/// them. Everything else is refused with a log line. True when a program was started for the link.
bool OpenUrl(std::string_view url);

}  // namespace engine::platform
