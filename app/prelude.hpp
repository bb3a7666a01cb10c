#pragma once
// What the program does before the game itself is loaded: the answers that need no game, the
// language check, the data folder's lock and the early window. The start-up program and the game
// share these, so a run started either way behaves the same; none of it pulls in more than SDL2.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/instance_lock.hpp"
#include "options.hpp"

namespace engine::platform {
class DeviceInfo;
}

namespace engine::sdl {
class PreparedWindow;
}

namespace app {

/// Subcommands (prefs, strings) are the game's own tools and never open a window.
bool IsSubcommand(const std::vector<std::string>& args);

/// Usage errors (status 2), --help and --version (status 0): answered here. nullopt: go on.
std::optional<int> AnswerWithoutGame(const ParseResult& parsed, std::ostream& out, std::ostream& err);

/// --verbose shows every log line; otherwise TILEMATCH_LOG or warnings and errors alone.
void ApplyLogLevel(const Options& o);

/// A run in a window (neither headless nor the bot).
bool WantsWindow(const Options& o);

/// Forces the language the options name; a name the game does not know is a usage error (2).
std::optional<int> ApplyLanguage(const Options& o, engine::platform::DeviceInfo& device, std::ostream& err);

/// One game per data folder: takes the folder's lock. A folder held by another copy ends the run
/// with status 3 and its message; a folder that cannot be locked is logged and the run goes on.
std::optional<int> LockDataFolder(const std::filesystem::path& dataDir, std::optional<engine::platform::InstanceLock>& lock,
                                  std::ostream& err);

/// What the start-up program did before it loaded the game: the folder it locked and the window it
/// opened, both kept for the game's run.
struct Launch {
  std::filesystem::path dataDir;
  std::optional<engine::platform::InstanceLock> lock;
  std::shared_ptr<engine::sdl::PreparedWindow> window;
};

/// The window's size and place between runs, in the data folder.
inline constexpr const char* kWindowGeometryFile = "window-geometry";

/// Opens and shows the window of a windowed run in the frame's colour, at its remembered place.
std::shared_ptr<engine::sdl::PreparedWindow> ShowEarlyWindow(const Options& o, const std::filesystem::path& dataDir);

/// The game library's entry point: the whole program for `argv`, in the window and on the folder of
/// `launch` when it carries them (null: the game does all of it itself).
using GameEntry = int (*)(int argc, char** argv, Launch* launch);
inline constexpr const char* kGameEntry = "tilematch_game_main";
inline constexpr const char* kGameLibrary = "libtilematch-game.so";

}  // namespace app
