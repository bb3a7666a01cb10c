/*
 * Keeps the score, clock and status of a Table and turns them into stars and text. StartPlay puts
 * the tuning into the table, and the bonuses, charges and ticks then change point and seconds by
 * that copy. The status gates the ticks, while PlayOver gates pausing, highlight mode and the
 * aids. WinPlay sets the status that stops both ticks and returns the result through Won.
 */
#include "game/board/score.hpp"

#include <algorithm>
#include <cstdio>

#include "game/board/table.hpp"

namespace game::board {

int StarCount(int point, const Tuning& tuning) {
  if (tuning.maxPoint <= 0) return 0;  // no scale to measure against
  const float ratio =
      static_cast<float>(point) / static_cast<float>(tuning.maxPoint) * static_cast<float>(tuning.starParts);
  if (!(ratio > 0.0f)) return 0;
  // Checked before the cast: 6000 of 6000 gives 4 parts and is held to 3 stars, while 4499 gives
  // about 2.999 and is cut to 2.
  if (ratio >= static_cast<float>(tuning.maxStars)) return tuning.maxStars;
  return static_cast<int>(ratio);
}

ClockShown ClockOf(int seconds) {
  seconds = std::max(seconds, 0);
  // 5940 is 99 * 60, so 6000 seconds shows 99 and 0.
  return {seconds >= 5940 ? 99 : seconds / 60, seconds % 60};
}

std::string ClockText(int seconds) {
  const ClockShown c = ClockOf(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d : %02d", c.minutes, c.seconds);
  return text;
}

std::string ScoreText(int point) { return std::to_string(point); }

int Charge(int point, int cost) { return std::max(point - cost, 0); }

// ---- The score, clock and status of a table ---------------------------------------------------

void StartPlay(Table& table, const Tuning& tuning) {
  table.tuning = tuning;
  table.point = tuning.maxPoint;
  table.seconds = 0;
  table.status = GameStatus::Normal;
  table.highlight = false;
}

void MatchBonus(Table& table) { table.point += table.tuning.pointPerMatch; }

void UndoMatchBonus(Table& table) {
  // With the default 10 points, a score of 5 drops to -5, and the next Charge lifts it to 0.
  if (table.point >= 1) table.point -= table.tuning.pointPerMatch;
}

void ChargeHint(Table& table) { table.point = Charge(table.point, table.tuning.hintPoint); }

void ChargeShuffle(Table& table, const ShuffleStep& step) {
  // A free request still goes through Charge with cost 0, which raises a negative score to 0.
  table.point = Charge(table.point, step.paid ? table.tuning.shufflePoint : 0);
}

bool DrainRuns(const Table& table) { return table.status == GameStatus::Normal && table.point >= 1; }

void DrainTick(Table& table) {
  if (table.status != GameStatus::Normal) return;
  const int drain = table.tuning.normalPoint;
  table.point = Charge(table.point, table.highlight ? drain * 2 : drain);
}

bool ClockCounts(const Table& table) { return table.status == GameStatus::Normal; }

void ClockTick(Table& table) {
  if (ClockCounts(table)) ++table.seconds;
}

bool PlayOver(const Table& table) {
  if (table.status == GameStatus::Win || table.status == GameStatus::Lose) return true;
  // A table laid with cards and none left on it is cleared, though its win waits for the take.
  return !table.cards.empty() && CardsOnTable(table) == 0;
}

bool AidsOpen(const Table& table) { return !PlayOver(table) && !TableAboutToChange(table); }

bool PausePlay(Table& table) {
  if (PlayOver(table)) return false;
  table.status = GameStatus::Pause;
  return true;
}

void ResumePlay(Table& table) {
  // A resume that arrives after the win must not set the table back to Normal, or the ticks would
  // run again.
  if (table.status == GameStatus::Pause) table.status = GameStatus::Normal;
}

bool ToggleHighlight(Table& table) {
  if (PlayOver(table)) return false;
  table.highlight = !table.highlight;
  return true;
}

WinOutcome WinPlay(Table& table) {
  table.status = GameStatus::Win;
  return Won(table);
}

WinOutcome Won(const Table& table) { return {StarCount(table.point, table.tuning), table.point, table.seconds}; }

}  // namespace game::board
