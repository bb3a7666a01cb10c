#pragma once
// The running score, the clock and the stars.
#include <string>

namespace game::board {

/// Stars a score earns: the integer part of point / maxPoint * 4 in single precision, at most 3
/// and never below 0. With maxPoint 6000: 3 from 4500, 2 from 3000, 1 from 1500.
int StarCount(int point, int maxPoint);

/// The clock text "mm : ss". From 5940 seconds on the minutes stay at 99 and the seconds run on.
std::string ClockText(int seconds);

/// One second of the score loop: minus normalPoint, twice that in highlight mode, not below 0.
int DrainStep(int point, int normalPoint, bool highlight);

/// A charge for an aid (hint, first shuffle of a run): minus cost, not below 0.
int Charge(int point, int cost);

}  // namespace game::board
