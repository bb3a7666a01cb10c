// The layer distributions each level family draws from, entry by entry: sums alone would let a
// [30, 10] become a [28, 12].
#include <gtest/gtest.h>

#include "game/board/layout.hpp"

namespace game::board {
namespace {

TEST(Families, EveryDistributionLaysItsLayersAsListed) {
  const LayerDistributions d = GenerateRandomMap();
  EXPECT_EQ(d.Random2, (Family{{40}, {32, 8}, {30, 10}, {26, 14}, {26, 10, 4}}));
  EXPECT_EQ(d.Random3, (Family{{30, 20, 10}, {34, 16, 10}, {30, 16, 12, 2}}));
}

}  // namespace
}  // namespace game::board
