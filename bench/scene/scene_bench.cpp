// The play scene under load: setting up a 40-card and a 60-card table with every scene object,
// and the bot playing levels 1 to 999 through the real controller.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bot/autoplay.hpp"
#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "game/board/view/play_game_controller.hpp"
#include "game/flow/screens/scene_manager.hpp"
#include "scenes/game_scenes.hpp"

namespace {

std::optional<std::string> ReadAsset(std::string_view path) {
  std::ifstream in(std::filesystem::path(TM_SOURCE_DIR) / "assets" / std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Run {
  engine::MemoryPreferenceStore prefs;
  engine::NullAudioDevice audio;
  engine::Random rng{42};
  engine::Random looks{engine::CosmeticSeed(42)};
  engine::Engine eng;
  game::board::view::PlayGameController* play = nullptr;
  explicit Run(int level) {
    eng.services.prefs = &prefs;
    eng.services.random = &rng;
    eng.services.cosmetic = &looks;
    eng.services.audio = &audio;
    eng.services.readResource = ReadAsset;
    scenes::GameConfig config;
    config.startLevel = level;
    scenes::RegisterGameScenes(eng, config);
    eng.LoadScene(0);
    eng.Frame(1.0 / 60.0);
    play = eng.scene()->Find("PlayGame")->GetComponent<game::board::view::PlayGameController>();
  }
};

void SetUpTable(benchmark::State& state, int level) {
  Run run(level);
  for (auto _ : state) {
    run.play->InitTable();
    // The old cards are freed at the end of a frame, as in play.
    run.eng.Frame(1.0 / 60.0);
    benchmark::DoNotOptimize(run.play->AllCard.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SetUpTable40(benchmark::State& state) { SetUpTable(state, 12); }
void BM_SetUpTable60(benchmark::State& state) { SetUpTable(state, 321); }
BENCHMARK(BM_SetUpTable40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetUpTable60)->Unit(benchmark::kMicrosecond);

// One iteration is one level; 999 iterations play every level once. Items per second are
// levels per second.
void BM_BotLevels(benchmark::State& state) {
  Run run(1);
  int level = 1;
  int cleared = 0;
  for (auto _ : state) {
    cleared += bot::PlayLevel(run.eng, level).cleared ? 1 : 0;
    level = level % 999 + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["cleared"] = cleared;
}
BENCHMARK(BM_BotLevels)->Iterations(999)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
