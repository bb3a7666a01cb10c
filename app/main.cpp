// The game: in a window by default; headless for tests, benchmarks and the bot. Built as the game
// library, which the start-up program loads once the window shows.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "AdMobWrapper/admob_setup.hpp"
#include "Localisation/strings_command.hpp"
#include "names/pref_keys.hpp"
#include "startup/startup_scenes.hpp"
#include "bot/autoplay.hpp"
#include "crosspromo/main.hpp"
#include "demo_scene.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/instance_lock.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/resources.hpp"
#include "engine/sqlite/prefs_command.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "game/flow/progress_restore.hpp"
#include "network.hpp"
#include "options.hpp"
#include "prelude.hpp"
#include "replay.hpp"
#include "scenes/state_dump.hpp"
#include "scenes/game_scenes.hpp"
#include "windowed.hpp"

namespace {

// A replay, a recording and the state dump at the end of a run.
struct Script {
  std::optional<app::Replay> replay;
  std::ofstream record;
  std::optional<app::Recorder> recorder;

  /// Reads the replay and opens the record; a line naming the fault on failure.
  bool Open(const app::Options& o, engine::Engine& eng) {
    if (o.replay) {
      std::ifstream in(*o.replay);
      std::string error;
      std::optional<std::vector<app::ReplayEvent>> events;
      if (in) events = app::ReadReplay(in, error);
      else error = "cannot be read";
      if (!events) {
        std::cerr << "tilematch: replay " << o.replay->string() << ": " << error << "\n";
        return false;
      }
      replay.emplace(std::move(*events));
    }
    if (o.record) {
      record.open(*o.record, std::ios::out | std::ios::trunc);
      if (!record) {
        std::cerr << "tilematch: record " << o.record->string() << ": cannot be written\n";
        return false;
      }
      recorder.emplace(record);
      recorder->Attach(eng);
    }
    return true;
  }
  /// Before a frame: feeds the replay. False when it cannot go on.
  bool Feed(engine::Engine& eng, int& fullscreenToggles) {
    if (!replay) return true;
    std::string error;
    if (replay->Feed(eng, error, fullscreenToggles)) return true;
    std::cerr << "tilematch: replay stopped: " << error << "\n";
    return false;
  }
};

void WriteState(const app::Options& o, engine::Engine& eng) {
  if (!o.state) return;
  std::ofstream out(*o.state, std::ios::out | std::ios::trunc);
  out << scenes::GameStateJson(eng.scene()) << "\n";
  if (!out) std::cerr << "tilematch: state " << o.state->string() << ": cannot be written\n";
}

int RunHeadless(engine::Engine& eng, const app::Options& o, Script& script) {
  // Fixed frames as fast as the CPU allows; without a length the run is ten seconds of game time,
  // or a replay and one second after its last event.
  const double seconds = o.runSeconds.value_or(script.replay ? script.replay->End() + 1.0 : 10.0);
  const double end = eng.Now() + seconds - 1e-9;
  int ignoredToggles = 0;  // no window to make fullscreen
  while (eng.Now() < end && !eng.quitRequested()) {
    if (!script.Feed(eng, ignoredToggles)) return 1;
    eng.Frame(1.0 / 60.0);
  }
  return 0;
}

int Run(const app::Options& o, app::Launch* launch) {
  // A wrong language is a usage error: refused before anything starts or logs.
  engine::platform::DeviceInfo device = engine::platform::DeviceInfo::Detect();
  if (auto code = app::ApplyLanguage(o, device, std::cerr)) return *code;
  engine::platform::Resources resources = engine::platform::Resources::Locate(o.assetsDir);
  const auto dataDir = launch ? launch->dataDir : o.dataDir ? *o.dataDir : engine::platform::ResolveDefaultDataDir();
  // One game per data folder; a second copy leaves the store alone. A windowed run has the lock
  // (and its window) from the start-up program already.
  std::optional<engine::platform::InstanceLock> lock;
  if (!launch || !launch->lock) {
    if (auto code = app::LockDataFolder(dataDir, lock, std::cerr)) return *code;
  }
  // The window shows first; the store, the ads settings, the sound device and the first scene get
  // ready while the player already sees it.
  app::WindowedRun w;
  w.assetsRoot = resources.Root();
  w.fullscreen = o.fullscreen;
  w.runSeconds = o.runSeconds;
  w.screenshot = o.screenshot;
  w.geometryFile = dataDir / app::kWindowGeometryFile;
  if (app::WantsWindow(o)) w.window = launch && launch->window ? launch->window : app::ShowEarlyWindow(o, dataDir);
  auto prefs = engine::sqlite::SqlitePreferenceStore::OpenInFolder(dataDir);
  // One seed for the run: the rules' stream and the looks' stream both follow it.
  const std::uint32_t seed = o.seed ? *o.seed : engine::OsSeed();
  engine::Random random(seed);
  engine::Random looks(engine::CosmeticSeed(seed));

  // The ads SDK runs its own thread; the engine's end stops it.
  std::shared_ptr<AdMobWrapper::sdk::SimulatedAdsSdk> ads;

  // Both outlive the engine: the scene stops its sounds when it goes. A window plays on the real
  // device, in place before the scene's components start their music.
  engine::NullAudioDevice silence;
  std::unique_ptr<engine::AudioDevice> sound;
  if (!o.headless && !o.autoplay) sound = app::OpenSound(resources.Root());
  // The network outlives the engine too: the engine forgets its requests as it goes.
  const std::unique_ptr<engine::http::Http> http = app::OpenNetwork(o);
  engine::Engine eng;
  Crosspromo::Main::Deploy(eng.services, Crosspromo::DeploymentFromOptions(o.extra));
  eng.services.http = http.get();
  eng.services.prefs = prefs.get();
  eng.services.random = &random;
  eng.services.cosmetic = &looks;
  eng.services.audio = sound ? sound.get() : &silence;
  eng.services.device = {device.Language(), device.Platform(), device.ApplicationId(), device.PublisherName()};
  eng.services.readResource = [&resources](std::string_view path) { return resources.ReadText(path); };
  eng.services.openUrl = [](std::string_view url) { return engine::platform::OpenUrl(url); };
  // The run's wrapper reads its settings from the packaged assets.
  if (!o.demo) {
    ads = AdMobWrapper::MakeSimulatedSdk(eng.services, o.extra, o.headless);
    AdMobWrapper::ConfigureFromEngine(eng.services, resources, ads);
  }
  // Headless, the ads' timers run on game time, so a seeded run with ads repeats exactly.
  if (ads && ads->Options().gameClock) eng.services.gameClockTimers = [ads](double now) { ads->Pump(now); };

  if (o.demo) {
    eng.RegisterScene("Demo", app::BuildDemoScene);
  } else {
    scenes::GameConfig config;
    config.startLevel = o.level;
    config.resumeTable = !o.level && !o.replay && !o.autoplay;
    config.options = o.extra;
    config.ads = ads;
    if (ads) config.addAdsView = [ads](engine::Scene& scene) { AdMobWrapper::AddAdOverlay(scene, ads); };
    // The consent and the splash come first: positions 0 and 1, the game after them.
    startup::RegisterStartupScenes(eng);
    scenes::RegisterGameScenes(eng, config);
  }
  // Agreeing on the command line counts as tapping "Accept" (scripts and tests start that way).
  if (o.acceptPrivacyPolicy) names::pref::Set(*prefs, names::pref::Accepted, 1);

  if (o.autoplay) {
    // The bot starts as a player does: through the consent (one tap) and the splash.
    if (!startup::PassStartup(eng)) {
      std::cerr << "tilematch: the bot did not get past the start-up scenes\n";
      return 1;
    }
    return bot::RunAutoplay(eng, o.autoplay->first, o.autoplay->second, std::cout,
                            o.autoplayKeys ? bot::Play::Keys : bot::Play::Taps);
  }

  Script script;
  if (!script.Open(o, eng)) return 1;
  w.beforeFrame = [&script, &eng](int& toggles) { return script.Feed(eng, toggles); };
  eng.LoadScene(0);
  const int code = o.headless ? RunHeadless(eng, o, script) : app::RunWindowed(eng, w);
  WriteState(o, eng);
  // The engine goes before the record's stream does; nothing is written after this.
  eng.inputObserver = {};
  return code;
}

}  // namespace

// The game library's entry point; the start-up program (launcher.cpp) calls it once the window
// shows. Everything else in the library stays out of its symbol table.
extern "C" __attribute__((visibility("default"))) int tilematch_game_main(int argc, char** argv, app::Launch* launch) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "prefs" && args[1] == "restore")
    return game::flow::RunRestoreCommand({args.begin() + 2, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "prefs")
    return engine::sqlite::RunPrefsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (!args.empty() && args[0] == "strings")
    return Localisation::RunStringsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);

  const app::ParseResult parsed = app::ParseOptions(args);
  if (auto code = app::AnswerWithoutGame(parsed, std::cout, std::cerr)) return *code;
  app::ApplyLogLevel(parsed.options);
  return Run(parsed.options, launch);
}
static_assert(std::is_same_v<decltype(&tilematch_game_main), app::GameEntry>);
