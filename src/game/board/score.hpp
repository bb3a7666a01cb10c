#pragma once
// The numbers the score, the clock and the stars follow, and how they are shown.
#include <string>

namespace game::board {

/// Every number of the score and the clock, in one place. A table copies the tuning it is set up
/// with and plays by that copy until the next set-up.
struct Tuning {
  int maxPoint = 6000;      ///< the score a table starts with, and the star scale
  int normalPoint = 1;      ///< drained every second; twice that in highlight mode
  int pointPerMatch = 10;   ///< earned by a match, taken back by its undo
  int hintPoint = 60;       ///< charged for a hint
  int shufflePoint = 60;    ///< charged for the first shuffle of a run
  float tickSeconds = 1.0f; ///< one step of the score drain and of the clock
  int starParts = 4;        ///< the star scale in parts of maxPoint: a star for each full part...
  int maxStars = 3;         ///< ...up to this many
};

/// How a table was won.
struct WinOutcome {
  int stars = 0;
  int score = 0;
  int seconds = 0;  ///< the time on the clock
  friend bool operator==(const WinOutcome&, const WinOutcome&) = default;
};

/// Stars a score earns: the integer part of point / maxPoint * starParts in single precision, at
/// most maxStars and never below 0. With the default tuning: 3 from 4500, 2 from 3000, 1 from 1500.
int StarCount(int point, const Tuning& tuning);

/// The minutes and seconds a clock shows. From 5940 seconds on the minutes stay at 99 and the
/// seconds run on.
struct ClockShown {
  int minutes = 0;
  int seconds = 0;
};
ClockShown ClockOf(int seconds);
/// The clock text "mm : ss" (the heads-up display and the win dialog).
std::string ClockText(int seconds);
/// The score as the win dialog shows it.
std::string ScoreText(int point);

/// A score less a cost, not below 0: the floor every charge and the drain keep to.
int Charge(int point, int cost);

}  // namespace game::board
