// What an idle window costs per wake-up, drawn by the real painter on SDL's software renderer into
// a window-sized surface (no display needed):
// - one clock tick on the play screen of level 1: a second of game time, the draw list, the
//   repaint of what changed;
// - one frame of a spinning coin on the home background, at the rate the coin asks for;
// - the clock tick again with the sound device open on SDL's dummy driver (it mixes in real time,
//   as a desktop's sound server does), music on and off: the tick, and what the mixing thread
//   costs meanwhile.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "engine/preferences.hpp"
#include "engine/render.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/painter.hpp"
#include "engine/ui.hpp"
#include "scenes/game_scenes.hpp"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(TM_SOURCE_DIR) / "assets";
// The first window on a 1280 x 800 screen.
constexpr int kWidth = 405, kHeight = 720;

std::optional<std::string> ReadAsset(std::string_view path) {
  std::ifstream in(kAssets / std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A software renderer on a surface of the window's size, and a painter on it.
struct Canvas {
  SDL_Surface* target = nullptr;
  SDL_Renderer* ren = nullptr;
  std::optional<engine::sdl::Painter> painter;
  engine::sdl::Viewport view = engine::sdl::Viewport::Fit({720, 1280}, kWidth, kHeight);
  Canvas() {
    TTF_Init();
    target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ren = SDL_CreateSoftwareRenderer(target);
    painter.emplace(ren, kAssets);
  }
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(target);
    TTF_Quit();
  }
  /// What the window does after a frame: repaint what changed. Returns the pixels repainted.
  long Repaint(engine::Scene& scene) {
    const std::vector<engine::DrawItem> items = engine::BuildDrawList(scene);
    if (!painter->DrawChanges(items, view)) return 0;
    SDL_RenderFlush(ren);
    return static_cast<long>(painter->changed().w) * painter->changed().h;
  }
};

/// Level 1 on the play screen, dealt and shown, every picture and digit drawn once; on the silent
/// device unless another is given (and with the music switched off when `music` is false).
struct PlayScreen {
  engine::MemoryPreferenceStore prefs;
  engine::NullAudioDevice audio;
  engine::Random rng{42};
  engine::Random looks{engine::CosmeticSeed(42)};
  engine::Engine eng;
  Canvas canvas;
  explicit PlayScreen(engine::AudioDevice* device = nullptr, bool music = true) {
    if (!music) prefs.SetInt("Music", 1);
    eng.services.prefs = &prefs;
    eng.services.random = &rng;
    eng.services.cosmetic = &looks;
    eng.services.audio = device ? device : &audio;
    eng.services.readResource = ReadAsset;
    scenes::GameConfig config;
    config.startLevel = 1;
    scenes::RegisterGameScenes(eng, config);
    eng.LoadScene(0);
    for (int i = 0; i < 600; ++i) {
      eng.Frame(1.0 / 60.0);
      canvas.Repaint(*eng.scene());
    }
    for (int i = 0; i < 12; ++i) {
      eng.Frame(1.0);
      canvas.Repaint(*eng.scene());
    }
  }
};

void BM_IdleClockTick(benchmark::State& state) {
  PlayScreen play;
  const int rendersBefore = play.canvas.painter->stats().textRenders;
  long pixels = 0;
  for (auto _ : state) {
    play.eng.Frame(1.0);
    pixels += play.canvas.Repaint(*play.eng.scene());
  }
  state.counters["text_renders"] = benchmark::Counter(play.canvas.painter->stats().textRenders - rendersBefore,
                                                      benchmark::Counter::kAvgIterations);
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
// The parts of a tick: the frame update alone, and the draw list with its fingerprint alone.
void BM_IdleFrameUpdate(benchmark::State& state) {
  PlayScreen play;
  for (auto _ : state) play.eng.Frame(0.0);
}
BENCHMARK(BM_IdleFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_DrawListOfThePlayScreen(benchmark::State& state) {
  PlayScreen play;
  std::size_t items = 0;
  for (auto _ : state) {
    const std::vector<engine::DrawItem> list = engine::BuildDrawList(*play.eng.scene());
    benchmark::DoNotOptimize(engine::Fingerprint(list));
    items = list.size();
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawListOfThePlayScreen)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_IdleClockTick)->Unit(benchmark::kMicrosecond);

/// CPU time (ns) of every thread of the process but the calling one.
long long OtherThreadsNs() {
  long long sum = 0;
  const std::string self = std::to_string(gettid());
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' || self == e->d_name) continue;
      std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/schedstat");
      long long ns = 0;
      if (f >> ns) sum += ns;
    }
    closedir(d);
  }
  return sum;
}

// The tick with the sound device open: arg 1 with the music playing, 0 with it switched off. The
// mixing thread runs beside the loop in real time; mixer_cpu_pct is what it used, in % of a core.
void BM_IdleClockTickWithSound(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto mixer = engine::sdl::MixerAudioDevice::Open(kAssets);
  if (!mixer) {
    state.SkipWithError("no sound device");
    return;
  }
  const bool music = state.range(0) != 0;
  {
    PlayScreen play(mixer.get(), music);
    if (music != play.eng.scene()->root()->FindDeep("BgMusic")->GetComponent<engine::AudioSource>()->isPlaying()) {
      state.SkipWithError("the music is not as asked");
      return;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    const long long mixStart = OtherThreadsNs();
    for (auto _ : state) {
      play.eng.Frame(1.0);
      play.canvas.Repaint(*play.eng.scene());
    }
    const double wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["mixer_cpu_pct"] = 100.0 * static_cast<double>(OtherThreadsNs() - mixStart) / wallNs;
    state.counters["resting"] = mixer->resting() ? 1 : 0;
  }
}
BENCHMARK(BM_IdleClockTickWithSound)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The home screen's coin is about 130 canvas units wide; it turns about its upright axis once a
// second and asks for 30 frames a second.
void BM_SpinningCoinFrame(benchmark::State& state) {
  engine::Engine eng;
  eng.RegisterScene("Coin", [](engine::Scene& scene) {
    engine::GameObject* root = scene.root();
    engine::GameObject* bg = root->AddChild("Background");
    bg->size = {720, 1280};
    bg->AddComponent<engine::Image>()->sprite = engine::MakeSprite("art/bg_home.svg");
    engine::GameObject* coin = root->AddChild("Coin");
    coin->localPosition = {260, 520};
    coin->size = {130, 130};
    coin->AddComponent<engine::Image>()->sprite = engine::MakeSprite("art/coin.svg");
    auto* spin = coin->AddComponent<engine::Animation>();
    spin->duration = 1.0f;
    spin->loop = true;
    spin->framesPerSecond = 30;
    spin->onSample = [coin](float t) { coin->localScale.x = std::cos(t * 6.2831853f); };
  });
  eng.LoadScene(0);
  Canvas canvas;
  for (int i = 0; i < 90; ++i) {
    eng.Frame(1.0 / 30.0);
    canvas.Repaint(*eng.scene());
  }
  long pixels = 0;
  for (auto _ : state) {
    eng.Frame(eng.NextWakeIn().value_or(1.0));
    pixels += canvas.Repaint(*eng.scene());
  }
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
  state.counters["svg_renders"] =
      benchmark::Counter(canvas.painter->stats().svgRenders, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpinningCoinFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
