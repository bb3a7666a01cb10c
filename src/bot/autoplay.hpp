#pragma once
// The bot: plays levels headless through the real game scene, tapping through the real hit
// test: in through the home screen and the level select, on through the win dialog's "next".
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/engine.hpp"

namespace bot {

/// How the bot makes its moves on the table: taps on the cards, or the keyboard alone (arrows
/// move the focus ring to a card, Enter takes it).
enum class Play { Taps, Keys };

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
  Play play = Play::Taps;
  int keys = 0;          ///< key presses (keys mode)
  int ringOnLocked = 0;  ///< frames in which the focus ring sat on a locked card (keys mode)
};

/// Loads the game scene when it is not loaded yet, opens `level` directly and plays it to the end:
/// each move taps the first free pair (the pair the hint would show); no paid aids. Gives up
/// after `maxGameSeconds` of game time.
LevelResult PlayLevel(engine::Engine& eng, int level, double maxGameSeconds = 3600.0, Play play = Play::Taps);

/// One JSON line of a level's result.
std::string ResultLine(const LevelResult& r);

/// Plays levels first to last through the screens: waits for the home screen, taps "play",
/// turns the level select to `first` by drags and taps it, then after each win taps "next". It
/// taps away a shown ad, the rate question and the tip page. A locked `first` is opened
/// directly (the level select would refuse it). Prints one JSON object per level and a summary
/// line; frames of 1/60 s. Returns 0 when every level was cleared, 1 otherwise.
int RunAutoplay(engine::Engine& eng, int first, int last, std::ostream& out, Play play = Play::Taps);

}  // namespace bot
