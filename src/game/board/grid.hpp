#pragma once
// The table's grid of half-card cells: 15 columns by 15 rows, cell = row * 15 + column.
// Neighbour arithmetic never wraps: column 0 has nothing on its left, column 14 nothing on its
// right.
#include <array>
#include <cstddef>

namespace game::board {

inline constexpr int kGridColumns = 15;
inline constexpr int kGridRows = 15;
inline constexpr int kCellCount = kGridColumns * kGridRows;  ///< cells 0 to 224
inline constexpr int kMaxLayers = 4;                         ///< layers 0 (bottom) to 3

constexpr int Column(int cell) { return cell % kGridColumns; }
constexpr int Row(int cell) { return cell / kGridColumns; }
constexpr int Cell(int row, int column) { return row * kGridColumns + column; }
constexpr bool InGrid(int cell) { return cell >= 0 && cell < kCellCount; }

/// True when a and b are different cells among each other's eight surrounding cells.
constexpr bool AreNeighbours(int a, int b) {
  if (a == b || !InGrid(a) || !InGrid(b)) return false;
  const int dr = Row(a) - Row(b);
  const int dc = Column(a) - Column(b);
  return dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1;
}

/// The in-grid cells around one cell, at most eight, in a fixed order (row above, own row,
/// row below; left to right).
struct NeighbourCells {
  std::array<int, 8> cells{};
  int count = 0;

  const int* begin() const { return cells.data(); }
  const int* end() const { return cells.data() + count; }
  std::size_t size() const { return static_cast<std::size_t>(count); }
};

constexpr NeighbourCells Neighbours(int cell) {
  NeighbourCells out;
  if (!InGrid(cell)) return out;
  const int row = Row(cell);
  const int col = Column(cell);
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      const int r = row + dr;
      const int c = col + dc;
      if (r < 0 || r >= kGridRows || c < 0 || c >= kGridColumns) continue;
      out.cells[static_cast<std::size_t>(out.count++)] = Cell(r, c);
    }
  }
  return out;
}

}  // namespace game::board
