// Speed of the table rules and of the progress record, without any scene.
#include <benchmark/benchmark.h>

#include "game/board/blocking.hpp"
#include "game/board/layout.hpp"
#include "game/board/shuffle.hpp"
#include "game/board/table.hpp"
#include "game/flow/progress_record.hpp"

namespace {

using namespace game::board;

// The table of a level as the game sets it up: cards, distribution, layers, then the first
// recomputation of free cards.
void BM_SetUpTable(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto d = GenerateRandomMap();
  engine::Random rng(1);
  for (auto _ : state) {
    Table table = NewTable(d, level, 36, rng);
    CheckBlockPerCard(table);
    benchmark::DoNotOptimize(table.cards.data());
  }
  state.SetLabel(std::to_string(2 * CurMaxCardFor(level)) + " cards");
}
BENCHMARK(BM_SetUpTable)->Arg(1)->Arg(21);

// One recomputation of free cards on a full 60-card table.
void BM_CheckBlockPerCard(benchmark::State& state) {
  engine::Random rng(2);
  Table table = NewTable(GenerateRandomMap(), 21, 36, rng);
  for (auto _ : state) {
    CheckBlockPerCard(table);
    benchmark::DoNotOptimize(table.freeCards.data());
  }
  state.SetLabel("60 cards");
}
BENCHMARK(BM_CheckBlockPerCard);

void BM_ShuffleBoard(benchmark::State& state) {
  engine::Random rng(3);
  Board board = SetUpTable(GenerateRandomMap(), 21, 36, rng);
  for (auto _ : state) {
    ShuffleBoard(board, rng);
    benchmark::DoNotOptimize(board.data());
  }
}
BENCHMARK(BM_ShuffleBoard);

void BM_RandomRemainCard(benchmark::State& state) {
  engine::Random rng(4);
  const Board board = SetUpTable(GenerateRandomMap(), 21, 36, rng);
  for (auto _ : state) {
    Board flat = RandomRemainCard(board, rng);
    benchmark::DoNotOptimize(flat.data());
  }
  state.SetLabel("60 cards");
}
BENCHMARK(BM_RandomRemainCard);

void BM_ParseUserData(benchmark::State& state) {
  const std::string text = game::flow::CreateNewDataUser();
  for (auto _ : state) {
    auto parsed = game::flow::ParseUserData(text);
    benchmark::DoNotOptimize(parsed.progress->AllMapData.data());
  }
}
BENCHMARK(BM_ParseUserData);

void BM_BuildUserData(benchmark::State& state) {
  const auto maps = game::flow::LoadUserData(game::flow::CreateNewDataUser()).progress.AllMapData;
  for (auto _ : state) {
    std::string text = game::flow::BuildUserData(maps);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_BuildUserData);

}  // namespace

BENCHMARK_MAIN();
