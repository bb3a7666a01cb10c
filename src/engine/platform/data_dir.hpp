#pragma once
// Where the player's own files (the preference store) live.
#include <filesystem>

namespace engine {

/// $XDG_DATA_HOME/tilematch when that is set to an absolute path, else ~/.local/share/tilematch.
/// Only computes the path; whoever writes there creates the folders.
std::filesystem::path DefaultDataDir();

}  // namespace engine
