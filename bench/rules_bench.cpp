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

// A shuffle request and its deal on a full 60-card table.
void BM_DealPictures(benchmark::State& state) {
  engine::Random rng(3);
  Table table = NewTable(GenerateRandomMap(), 21, 36, rng);
  for (auto _ : state) {
    RequestShuffle(table);
    DealPictures(table, rng);
    EndShuffleRun(table);
    benchmark::DoNotOptimize(table.cards.data());
  }
  state.SetLabel("60 cards");
}
BENCHMARK(BM_DealPictures);

// The re-lay of a full 60-card table flat on layer 0.
void BM_Relay(benchmark::State& state) {
  engine::Random rng(4);
  const Table full = NewTable(GenerateRandomMap(), 21, 36, rng);
  for (auto _ : state) {
    Table table = full;
    Relay(table, rng);
    benchmark::DoNotOptimize(table.layers.data());
  }
  state.SetLabel("60 cards");
}
BENCHMARK(BM_Relay);

// A whole table cleared by the rules the game runs: set-up, then the hinted pair taken after
// every recomputation, dead tables shuffled and re-laid.
void BM_ClearTable(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto d = GenerateRandomMap();
  engine::Random rng(5);
  for (auto _ : state) {
    Table table = NewTable(d, level, 36, rng);
    for (int step = 0; step < 5000; ++step) {
      CheckBlockPerCard(table);
      const AfterCheck next = DecideAfterCheck(table);
      if (next == AfterCheck::Win) break;
      if (next == AfterCheck::ShowTable) {
        EndShuffleRun(table);
        const auto pair = HintPair(table);
        SelectCard(table, pair->first);
        SelectCard(table, pair->second);
      } else if (RequestShuffle(table).relay) {
        RelayDue(table);
        Relay(table, rng);
        RelayDone(table);
      } else {
        DealPictures(table, rng);
      }
    }
    benchmark::DoNotOptimize(table.cards.data());
  }
  state.SetLabel(std::to_string(2 * CurMaxCardFor(level)) + " cards");
}
BENCHMARK(BM_ClearTable)->Arg(1)->Arg(21);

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
