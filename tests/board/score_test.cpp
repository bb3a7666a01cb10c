/*
 * Pins the score arithmetic at its edges: points to stars, seconds to clock text, and points lost
 * by draining or by a charge.
 */
#include "game/board/score.hpp"

#include <gtest/gtest.h>

namespace game::board {
namespace {

TEST(Stars, ThresholdsOfTheDefaultScale) {
  struct Case {
    int point, stars;
  };
  // On a scale of 6000 the stars start at a quarter, a half and three quarters: 1500, 3000 and
  // 4500.
  for (const Case& c : std::vector<Case>{{4500, 3}, {4499, 2}, {3000, 2}, {2999, 1}, {1500, 1},
                                         {1499, 0}, {0, 0}, {-9, 0}, {6000, 3}, {6010, 3},
                                         {100000, 3}}) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(StarCount(c.point, 6000), c.stars);
  }
  EXPECT_EQ(StarCount(750, 1000), 3);
  EXPECT_EQ(StarCount(100, 0), 0);
}

TEST(Clock, MinutesAndSecondsWithTheNinetyNineMinuteCap) {
  struct Case {
    int seconds;
    const char* text;
  };
  // Past the cap the seconds still run modulo 60: 9999 is 166 minutes 39 seconds and shows 99 :
  // 39.
  for (const Case& c : std::vector<Case>{{0, "00 : 00"}, {425, "07 : 05"}, {3599, "59 : 59"},
                                         {5939, "98 : 59"}, {5940, "99 : 00"}, {5941, "99 : 01"},
                                         {9999, "99 : 39"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ClockText(c.seconds), c.text);
  }
}

TEST(Score, DrainAndCharges) {
  EXPECT_EQ(DrainStep(100, 1, false), 99);
  EXPECT_EQ(DrainStep(100, 1, true), 98);
  // The flag doubles the drain, so 1 - 2 would be -1; the result stops at 0.
  EXPECT_EQ(DrainStep(1, 1, true), 0);
  EXPECT_EQ(Charge(30, 60), 0);  // a hint at 30 points leaves 0
  EXPECT_EQ(Charge(6000, 60), 5940);
}

}  // namespace
}  // namespace game::board
