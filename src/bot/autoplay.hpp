#pragma once
// The bot: plays levels through the real play controller and its tap handlers, headless.
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace bot {

/// What the bot saw on one level.
struct LevelResult {
  int level = 0;
  bool cleared = false;
  int pairs = 0;
  int shuffles = 0;
  int relays = 0;
  int score = 0;
  int stars = 0;
  int gameSeconds = 0;
};

/// Loads the game scene when it is not loaded yet, sets up `level` and plays it to the end:
/// each move taps the first free pair (the pair the hint would show); no paid aids. Gives up
/// after `maxGameSeconds` of game time.
LevelResult PlayLevel(engine::Engine& eng, int level, double maxGameSeconds = 3600.0);

/// One JSON line of a level's result.
std::string ResultLine(const LevelResult& r);

/// Plays levels first to last, printing one JSON object per level and a summary line; frames of
/// 1/60 s. Returns 0 when every level was cleared, 1 otherwise.
int RunAutoplay(engine::Engine& eng, int first, int last, std::ostream& out);

}  // namespace bot
