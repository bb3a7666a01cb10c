#pragma once
// A dead table's remedies: a shuffle hands the pictures round among the cards on the table
// (nothing moves), and the re-lay puts every remaining card flat on layer 0.
#include <vector>

#include "engine/random.hpp"
#include "game/board/card.hpp"

namespace game::board {

/// Deals the snapshot out again: for each card in turn, the value at a uniformly random index of
/// what is left of the snapshot. Returns the new pictures in the snapshot's order.
std::vector<int> ShufflePictures(std::vector<int> snapshot, engine::Random& rng);

/// Requests of one shuffle run that shuffle; the next one re-lays instead.
inline constexpr int kShufflesBeforeRelay = 3;

/// What a shuffle request that goes ahead does, given the requests its run had before it.
struct ShuffleRequest {
  bool paid = false;   ///< the first request of a run costs ShufflePoint, later ones are free
  bool relay = false;  ///< the fourth request of a run re-lays the cards instead of shuffling
};
ShuffleRequest ClassifyShuffleRequest(int continousShuffle);

/// Bounded random re-picks of the flat layout before the fixed one is used.
inline constexpr int kRelayPickTries = 16;

/// The cells of a flat layout for `count` cards: random picks over the whole grid as for
/// layer 0, picked again while short, then the 64 cells of even row and column.
std::vector<int> PickRelayCells(int count, engine::Random& rng);

/// The re-lay: every card on the board, layer by layer in list order, gets the next picked cell
/// on layer 0 and keeps its picture. Returns the one-layer board.
Board RandomRemainCard(const Board& board, engine::Random& rng);

}  // namespace game::board
