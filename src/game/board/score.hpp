#pragma once
// The running score, the clock and the stars.
#include <string>

namespace game::board {

/// Stars a score earns: the integer part of point / maxPoint * 4 in single precision, at most 3
/// and never below 0. With maxPoint 6000: 3 from 4500, 2 from 3000, 1 from 1500.
int StarCount(int point, int maxPoint);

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

/// One second of the score loop: minus normalPoint, twice that in highlight mode, not below 0.
int DrainStep(int point, int normalPoint, bool highlight);

/// A charge for an aid (hint, first shuffle of a run): minus cost, not below 0.
int Charge(int point, int cost);

}  // namespace game::board
