#pragma once
// Checks shared by the board tests: the laying invariants of a table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/board/card.hpp"
#include "game/board/grid.hpp"

namespace game::board::testing {

/// Cells in grid, layer fields matching their lists, no two cards of a layer on one cell or on
/// neighbouring cells, every card above layer 0 resting on a card of the layer below.
inline ::testing::AssertionResult ValidTable(const Board& board) {
  if (board.size() > static_cast<std::size_t>(kMaxLayers)) {
    return ::testing::AssertionFailure() << board.size() << " layers";
  }
  std::set<int> ids;
  for (std::size_t l = 0; l < board.size(); ++l) {
    const auto& layer = board[l];
    for (std::size_t i = 0; i < layer.size(); ++i) {
      const CardBase& c = layer[i];
      if (!ids.insert(c.Id).second) return ::testing::AssertionFailure() << "card " << c.Id << " twice";
      if (!InGrid(c.Position)) return ::testing::AssertionFailure() << "cell " << c.Position << " off grid";
      if (c.CardLayer != static_cast<int>(l)) {
        return ::testing::AssertionFailure() << "card " << c.Id << " says layer " << c.CardLayer << " in " << l;
      }
      for (std::size_t j = i + 1; j < layer.size(); ++j) {
        if (layer[j].Position == c.Position || AreNeighbours(layer[j].Position, c.Position)) {
          return ::testing::AssertionFailure() << "layer " << l << ": cells " << c.Position << " and "
                                               << layer[j].Position << " overlap";
        }
      }
      if (l == 0) continue;
      bool rests = false;
      for (const CardBase& below : board[l - 1]) {
        if (below.Position == c.Position) {
          return ::testing::AssertionFailure() << "cell " << c.Position << " right on top of layer " << l - 1;
        }
        rests = rests || AreNeighbours(below.Position, c.Position);
      }
      if (!rests) {
        return ::testing::AssertionFailure() << "layer " << l << " cell " << c.Position << " rests on nothing";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

/// A board from cells per layer, pictures all 0, ids in order.
inline Board MakeBoard(const std::vector<std::vector<int>>& cells) {
  Board board(cells.size());
  int id = 0;
  for (std::size_t l = 0; l < cells.size(); ++l) {
    for (int p : cells[l]) {
      CardBase c;
      c.CardLayer = static_cast<int>(l);
      c.Position = p;
      c.Id = id++;
      board[l].push_back(c);
    }
  }
  return board;
}

}  // namespace game::board::testing
