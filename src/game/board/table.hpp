#pragma once
// The table of one level as a plain value: every card made for it, which of them lie on which
// layer and in what order, which are free, the selection, the undo history of taken pairs, the
// counters of the shuffle run, and the play around them: score, clock, status and highlight mode
// with the tuning they follow. Only the functions below change it; the play controller sequences
// them with animations and the views show what it holds.
#include <optional>
#include <vector>

#include "engine/random.hpp"
#include "game/board/blocking.hpp"
#include "game/board/card.hpp"
#include "game/board/layout.hpp"
#include "game/board/score.hpp"
#include "game/board/shuffle.hpp"

namespace game::board {

/// One card made for the table.
struct CardState {
  int id = 0;            ///< making order; also the card's index in Table::cards
  int picture = 0;       ///< two cards match when these are equal
  int layer = 0;         ///< 0 = bottom
  int cell = 0;          ///< 0 to 224
  bool free = false;     ///< after the last recomputation
  bool onTable = false;  ///< lying on its layer (not taken, and laid at all)
};

/// One match: the card selected first and the card tapped second.
struct TakenPair {
  int first = -1;
  int second = -1;
  friend bool operator==(const TakenPair&, const TakenPair&) = default;
};

/// The shuffles that follow one another without a recomputation finding a free pair.
struct ShuffleRun {
  int continousShuffle = 0;  ///< shuffle requests of this run
  bool isShuffleLose = false;  ///< the run holds a request beyond its first (those are free)
  bool blockDup = false;       ///< a re-lay is scheduled
  int hiddenDeals = 0;         ///< shuffles that hide the table and have not dealt yet
};

/// What the play of a table is doing. Lose is never reached: a dead table is shuffled.
enum class GameStatus : int { Normal = 0, Win = 1, Lose = 2, Pause = 3 };

struct Table {
  std::vector<CardState> cards;          ///< by id
  std::vector<std::vector<int>> layers;  ///< ids lying on each layer, in list order
  std::vector<int> freeCards;            ///< ids of the free cards in board order
  std::vector<int> laid;                 ///< ids in laying order, taken ones too, until a re-lay
  std::optional<int> selected;           ///< the selected card
  std::vector<TakenPair> undo;           ///< every match since set-up, shuffle or re-lay
  ShuffleRun run;

  Tuning tuning;                          ///< the numbers this table plays by
  int point = 0;                          ///< the score; an undo may leave it below 0 until a tick
  int seconds = 0;                        ///< the clock
  GameStatus status = GameStatus::Normal;
  bool highlight = false;                 ///< highlight mode: locked cards shaded, double drain
};

// ---- Set-up ---------------------------------------------------------------------------------

/// A table from laid cards (ids 0 to n - 1 in any order, as the layout hands them out): layers
/// and list order as given. `pool` may name every card made, so that cards which found no cell
/// are known too (they stay off the table). Nothing is recomputed yet.
Table TableOf(const Board& laid, const std::vector<CardBase>& pool = {});
/// The table of a level: its cards in pairs, one distribution of its family, laid at random.
Table NewTable(const LayerDistributions& distributions, int level, int faceCount, engine::Random& rng);

/// True for a free card lying on the table: the only kind a tap can take.
bool IsFreeCard(const Table& table, int id);

/// The cards lying on the table as records, layer by layer in list order.
Board BoardOf(const Table& table);
/// The record of one card as a view shows it.
CardBase RecordOf(const CardState& card);
int CardsOnTable(const Table& table);

// ---- Free cards ------------------------------------------------------------------------------

/// The recomputation: marks every card on the table free or locked and lists the free ones in
/// board order (layer 0 first, each layer in list order).
void CheckBlockPerCard(Table& table);
/// The pictures of the free cards, in board order.
std::vector<int> FreePictures(const Table& table);
/// How the game goes on after the last recomputation.
AfterCheck DecideAfterCheck(const Table& table);
/// The pair the hint shows: `second` is the first free card whose picture was seen before,
/// `first` the first free card with that picture.
std::optional<TakenPair> HintPair(const Table& table);

// ---- Moves -----------------------------------------------------------------------------------

enum class TapResult {
  Ignored,   ///< not a free card on the table
  Selected,  ///< nothing was selected: now this card is
  Matched,   ///< a pair was taken off the table and recorded for undo
  NoMatch,   ///< another picture, or the selected card is no longer free: selection cleared
  SameCard,  ///< the selected card again: no pair, selection cleared
};
/// A tap on a free card. A match takes both cards off their layers (they wait for the next
/// recomputation to change the free cards).
TapResult SelectCard(Table& table, int id);
void ClearSelection(Table& table);

/// Takes the newest match off the undo history; none once play is over.
std::optional<TakenPair> PopUndo(Table& table);
/// Puts a taken card back at the end of its layer's list.
void PutBack(Table& table, int id);

// ---- Shuffle and re-lay ----------------------------------------------------------------------

/// What a shuffle request that goes ahead does to the table.
struct ShuffleStep {
  bool paid = false;      ///< the first request of a run costs the shuffle price
  bool relay = false;     ///< the fourth request of a run re-lays instead
  bool dropped = false;   ///< a re-lay is already scheduled: this request ends here
};
/// Counts the request into the run and empties the undo history; a shuffle hides the table until
/// its deal.
ShuffleStep RequestShuffle(Table& table);
/// A hidden shuffle deals: the pictures of the cards on the table change hands in board order.
void DealPictures(Table& table, engine::Random& rng);
/// A recomputation found a free pair and the table is shown again.
void EndShuffleRun(Table& table);
/// The scheduled re-lay falls due: the run's count starts again.
void RelayDue(Table& table);
/// The re-lay: every card on the table goes flat on layer 0 with its picture, the undo history
/// empties and the cards taken before leave the table's laid cards.
void Relay(Table& table, engine::Random& rng);
/// After the re-lay's recomputation: the run is no longer forced and a re-lay may be scheduled.
void RelayDone(Table& table);
/// True while a shuffle hides the table or a re-lay is scheduled: the pictures or cells on show
/// are about to change.
bool TableAboutToChange(const Table& table);

// ---- Score, clock and status -----------------------------------------------------------------

/// A level starts: full score, the clock at 0, status Normal, highlight mode off.
void StartPlay(Table& table, const Tuning& tuning);

/// A match earns pointPerMatch, without an upper bound.
void MatchBonus(Table& table);
/// An undo takes the match's points back while the score is at least 1; it may fall below 0.
void UndoMatchBonus(Table& table);
/// A hint costs hintPoint, not below 0.
void ChargeHint(Table& table);
/// A shuffle request costs shufflePoint when it is the run's first; any request leaves the score
/// not below 0.
void ChargeShuffle(Table& table, const ShuffleStep& step);

/// True while the drain schedules its next tick: status Normal and a score of at least 1.
bool DrainRuns(const Table& table);
/// One tick of the drain: minus normalPoint, twice that in highlight mode, not below 0. Only
/// while the status is Normal.
void DrainTick(Table& table);
/// True while the clock counts: status Normal.
bool ClockCounts(const Table& table);
/// One tick of the clock, only while the status is Normal.
void ClockTick(Table& table);

/// True from the moment the last pair is taken (its cards may still be shrinking away) and once
/// the table is won: nothing may pause, resume, aid or undo it any more. The clock and the drain
/// run on to the win as before, so the win shows what it always showed.
bool PlayOver(const Table& table);
/// True while the player's aids (hint, shuffle) may act: play is not over and no shuffle or
/// re-lay is about to change the cards on show.
bool AidsOpen(const Table& table);

/// A dialog over the table stops the play; false, and nothing changes, once play is over.
bool PausePlay(Table& table);
/// A paused table goes on from where it stood; any other status stays as it is.
void ResumePlay(Table& table);
/// False, and nothing changes, once play is over.
bool ToggleHighlight(Table& table);

/// The table is cleared: status Win, which freezes the score and the clock.
WinOutcome WinPlay(Table& table);
/// The stars, score and seconds the table stands at.
WinOutcome Won(const Table& table);

}  // namespace game::board
