#pragma once
// Where the player's own files (the preference store) live.
#include <filesystem>

namespace engine::platform {

/// $XDG_DATA_HOME/<desktop id> when that is set to an absolute path, else
/// ~/.local/share/<desktop id>. Only computes the path; whoever writes there creates the folders.
std::filesystem::path DefaultDataDir();

/// The folder earlier versions kept the player's files in (…/tilematch beside the default).
std::filesystem::path OldDataDir();

/// The data folder for a run on the default place: `dataDir` itself, after moving `oldDir` there
/// when only the old folder exists, so a player keeps the progress of earlier versions. The move
/// is one rename under the old folder's lock; while another copy holds that lock, or when the
/// rename fails, the run uses the old folder as it is (and a later start tries again).
std::filesystem::path AdoptOldDataDir(const std::filesystem::path& dataDir, const std::filesystem::path& oldDir);

/// DefaultDataDir() with the old folder adopted: what a game started without --data-dir uses.
std::filesystem::path ResolveDefaultDataDir();

}  // namespace engine::platform
