#pragma once
// Builders of the game scene's parts. Each adds its objects under `parent` and wires their
// references; the returned pointers are what the other parts need.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace game::board::view {
class PlayGameController;
}

namespace scenes {

/// The sound manager with its nine effects and the music loop.
void BuildSounds(engine::GameObject* parent);

/// The play screen: background, table with its layers and card template, markers, heads-up
/// display and buttons.
game::board::view::PlayGameController* BuildPlayScreen(engine::GameObject* parent);

/// The faces of a tile set: one emoji a line from `text`; blank lines are skipped.
std::vector<engine::SpriteRef> ParseTileSet(const std::string& text);
/// The faces of tile set `index` (0 or 1) from the run's assets, or a built-in set when the file
/// cannot be read or is not a tile set (logged once), or there is no run.
std::vector<engine::SpriteRef> LoadTileSet(int index, const engine::Services* services);

/// What a tile set file must hold: lines of UTF-8 text without controls, each one picture of at
/// most kMaxTilePictureBytes, blank lines aside, and at least kMinTilePictures different ones.
/// Empty when it does; otherwise why not (one line).
inline constexpr std::size_t kMinTilePictures = 36;
inline constexpr std::size_t kMaxTilePictureBytes = 64;
std::string TileSetFault(const std::string& text);

}  // namespace scenes
