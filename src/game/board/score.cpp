#include "game/board/score.hpp"

#include <algorithm>
#include <cstdio>

namespace game::board {

int StarCount(int point, int maxPoint) {
  if (maxPoint <= 0) return 0;  // no scale to measure against
  const float ratio = static_cast<float>(point) / static_cast<float>(maxPoint) * 4.0f;
  if (!(ratio > 0.0f)) return 0;
  if (ratio >= 3.0f) return 3;
  return static_cast<int>(ratio);
}

ClockShown ClockOf(int seconds) {
  seconds = std::max(seconds, 0);
  return {seconds >= 5940 ? 99 : seconds / 60, seconds % 60};
}

std::string ClockText(int seconds) {
  const ClockShown c = ClockOf(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d : %02d", c.minutes, c.seconds);
  return text;
}

std::string ScoreText(int point) { return std::to_string(point); }

int DrainStep(int point, int normalPoint, bool highlight) {
  return Charge(point, highlight ? normalPoint * 2 : normalPoint);
}

int Charge(int point, int cost) { return std::max(point - cost, 0); }

}  // namespace game::board
